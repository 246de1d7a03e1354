#pragma once

#include "SlotTable.h"

#include <functional>

namespace corvane {

// The data module: owns the slot table and its event handlers.
class TdtmData
{
public:
    TdtmData();
    TdtmData(const TdtmData&) = delete;
    TdtmData& operator=(const TdtmData&) = delete;

    TSlotTable tblData;

    // Whoever shows the results installs the recomputation here; the Select change handler
    // calls it while a record is being edited, and the reader calls it directly.
    void setResultsUpdate(std::function<void()> update) { m_updateResults = std::move(update); }
    void updateResults() const;

    void tblDataCalcFields(SlotRecord& record) const;
    void tblDataSelectChange() const;

private:
    std::function<void()> m_updateResults;
};

} // namespace corvane
