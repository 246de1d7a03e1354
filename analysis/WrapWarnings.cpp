/*
 * Recomputes the offset arithmetic in 64 bits to find where the 32-bit results cannot be exact.
 * One pass over the records gathers the wrapped slots and the ticked sum; calculateOffset then
 * supplies the average and new value for the last two checks. The checks are independent, so
 * several lines can come back together.
 */
#include "WrapWarnings.h"

#include "OffsetCalculation.h"

#include <limits>

namespace corvane {

namespace {

// Slots named in the note on wrapped Deltas; the rest are counted. A table of every row
// wrapped would otherwise make a line of millions of slot numbers.
constexpr std::size_t namedWrappedSlots = 10;

bool beyond32Bits(std::int64_t value)
{
    return value < std::numeric_limits<std::int32_t>::min() ||
           value > std::numeric_limits<std::int32_t>::max();
}

} // namespace

std::vector<std::string> wrapWarnings(std::span<const SlotRecord> records,
                                      std::int32_t opticalOffset)
{
    std::vector<std::string> warnings;
    std::string wrappedSlots;
    std::size_t wrappedCount = 0;
    std::int64_t sum = 0;
    std::int32_t count = 0;
    for (const SlotRecord& record : records) {
        // Widened before subtracting, so 2147483647 - (-1) gives 2147483648 and is caught. The
        // count goes up for each wrapped slot, named or not.
        if (beyond32Bits(std::int64_t{record.meas} - record.calc) &&
            ++wrappedCount <= namedWrappedSlots)
            wrappedSlots += (wrappedCount == 1 ? "" : ", ") + std::to_string(record.slot);
        if (record.select) {
            sum += record.delta;
            ++count;
        }
    }
    // With 13 wrapped slots, ten are named and " and 3 more" follows.
    if (wrappedCount > namedWrappedSlots)
        wrappedSlots += " and " + std::to_string(wrappedCount - namedWrappedSlots) + " more";
    if (wrappedCount > 0)
        warnings.push_back("Meas - Calc lies beyond 32 bits in slot " + wrappedSlots +
                           ": its Delta has wrapped around.");
    if (beyond32Bits(sum))
        warnings.push_back("The sum of the ticked Deltas lies beyond 32 bits: it has wrapped "
                           "around, and so has the Average Delta.");
    const OffsetResults results = calculateOffset(records, opticalOffset);
    // Added again in 64 bits, since a wrapped newOffset would itself look in range.
    if (beyond32Bits(std::int64_t{opticalOffset} + results.averageDelta))
        warnings.push_back("Optical Offset plus Average Delta lies beyond 32 bits: the new value " +
                           results.newOffsetText + " has wrapped around.");
    // The range spans signed and unsigned 16-bit readings: -1 and 65535 both give FFFF.
    if (results.newOffset < -32768 || results.newOffset > 65535)
        warnings.push_back("The new value " + results.newOffsetText +
                           " lies outside -32768 to 65535: the hex word shows only its low 16 "
                           "bits.");
    return warnings;
}

} // namespace corvane
