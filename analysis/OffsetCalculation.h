#pragma once

#include "ResultText.h"
#include "SlotTable.h"

#include <cstdint>
#include <span>
#include <string>

namespace corvane {

// The new thru-beam sensor offset: the optical offset plus the average delta of the selected
// slots, with the five texts the results panel shows.
struct OffsetResults
{
    std::int32_t opticalOffset = 0;
    std::int32_t averageDelta = 0;
    std::int32_t newOffset = 0;
    int selectedCount = 0;

    std::string opticalOffsetText;
    std::string averageDeltaText;
    std::string averageDeltaHex;
    std::string newOffsetText;
    std::string newOffsetHex;
};

// The results for `count` records whose Deltas add up to `sum` (wrapped to 32 bits). The
// average is truncated toward zero; 0 when the count is 0.
OffsetResults offsetResults(std::int32_t sum, std::int32_t count, std::int32_t opticalOffset);

// The results over the records that `counts` picks, whatever their ticks (an earlier table
// averaged over the slot numbers ticked in another).
template <typename Counts>
OffsetResults calculateOffset(std::span<const SlotRecord> records, std::int32_t opticalOffset,
                              Counts counts)
{
    std::int32_t sum = 0;
    std::int32_t count = 0;
    for (const SlotRecord& record : records) {
        if (counts(record)) {
            sum = wrapAdd(sum, record.delta);
            ++count;
        }
    }
    return offsetResults(sum, count, opticalOffset);
}

// The results for the ticked records (the table's stored ones: a pending edit is not counted).
inline OffsetResults calculateOffset(std::span<const SlotRecord> records,
                                     std::int32_t opticalOffset)
{
    return calculateOffset(records, opticalOffset,
                           [](const SlotRecord& record) { return record.select; });
}

} // namespace corvane
