/*
 * Turns a sum of Deltas and their count into the average, the new offset and the display texts.
 */
#include "OffsetCalculation.h"

namespace corvane {

OffsetResults offsetResults(std::int32_t sum, std::int32_t count, std::int32_t opticalOffset)
{
    OffsetResults results;
    results.opticalOffset = opticalOffset;
    // A sum of -7 over 2 records gives -3, not -4; with an optical offset of 10 the new offset is
    // 7.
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
