#include "OffsetCalculation.h"

#include "ResultText.h"

namespace corvane {

OffsetResults calculateOffset(std::span<const SlotRecord> records, std::int32_t opticalOffset)
{
    std::int32_t sum = 0;
    std::int32_t count = 0;
    for (const SlotRecord& record : records) {
        if (record.select) {
            sum = wrapAdd(sum, record.delta);
            ++count;
        }
    }

    OffsetResults results;
    results.opticalOffset = opticalOffset;
    results.averageDelta = count == 0 ? 0 : sum / count; // C++ division truncates toward zero
    results.newOffset = wrapAdd(opticalOffset, results.averageDelta);
    results.selectedCount = count;
    results.opticalOffsetText = decimalText(opticalOffset);
    results.averageDeltaText = decimalText(results.averageDelta);
    results.averageDeltaHex = hexWordText(results.averageDelta);
    results.newOffsetText = decimalText(results.newOffset);
    results.newOffsetHex = hexWordText(results.newOffset);
    return results;
}

} // namespace corvane
