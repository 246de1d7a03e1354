#include "Data.h"

#include "ResultText.h"

namespace corvane {

TdtmData::TdtmData()
{
    tblData.OnCalcFields = [this](SlotRecord& record) { tblDataCalcFields(record); };
    tblData.OnSelectChange = [this] { tblDataSelectChange(); };
    tblData.open();
}

void TdtmData::updateResults() const
{
    if (m_updateResults)
        m_updateResults();
}

void TdtmData::tblDataCalcFields(SlotRecord& record) const
{
    record.delta = wrapSub(record.meas, record.calc);
    record.hex = record.delta;
}

void TdtmData::tblDataSelectChange() const
{
    // Only a user's change of an existing record recomputes; rows being appended do not.
    if (tblData.state() == TableState::Edit)
        updateResults();
}

} // namespace corvane
