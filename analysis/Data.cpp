#include "Data.h"

#include "CaptureReader.h"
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

void TdtmData::takeLoad(LoadOutcome outcome, std::vector<SlotRecord> rows)
{
    if (outcome == LoadOutcome::NoLines)
        return;
    tblData.emptyTable();
    tblData.appendRecords(std::move(rows));
    if (outcome == LoadOutcome::Failed)
        return; // no number may stand beside the rows of a capture that failed
    if (tblData.recordCount() > 0)
        tblData.setSelected(0, true); // the change handler recomputes with the first row alone
    else
        updateResults();
}

void TdtmData::tblDataCalcFields(SlotRecord& record) const
{
    record.delta = wrapSub(record.meas, record.calc);
    record.hex = record.delta;
}

void TdtmData::tblDataSelectChange() const
{
    // Only a posted change of an existing record recomputes; rows being appended do not.
    updateResults();
}

} // namespace corvane
