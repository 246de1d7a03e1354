#pragma once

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

// The results for the given records (the table's stored ones: a pending edit is not counted).
// The average is truncated toward zero; 0 when no slot is selected.
OffsetResults calculateOffset(std::span<const SlotRecord> records, std::int32_t opticalOffset);

} // namespace corvane
