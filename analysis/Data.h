#pragma once

#include "CaptureReader.h"
#include "SlotTable.h"

#include <functional>
#include <vector>

namespace corvane {

// The data module: owns the slot table and its event handlers.
class TdtmData
{
public:
    TdtmData();
    TdtmData(const TdtmData&) = delete;
    TdtmData& operator=(const TdtmData&) = delete;

    TSlotTable tblData;

    // Whoever shows the results installs the recomputation here; it runs when a changed tick
    // of an existing row is posted, and when a load leaves no row to tick.
    void setResultsUpdate(std::function<void()> update) { m_updateResults = std::move(update); }
    void updateResults() const;

    // Puts a load's rows into the table in place of what it held. A loaded table ticks its
    // first row (which recomputes the results); one without rows and a capture without mapping
    // data recompute directly; a failed load keeps the rows read before the failure and
    // recomputes nothing; an empty capture changes nothing.
    void takeLoad(LoadOutcome outcome, std::vector<SlotRecord> rows);

    void tblDataCalcFields(SlotRecord& record) const;
    void tblDataSelectChange() const;

private:
    std::function<void()> m_updateResults;
};

} // namespace corvane
