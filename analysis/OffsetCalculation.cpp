#include "OffsetCalculation.h"

#include "ResultText.h"

namespace corvane {

OffsetResults calculateOffset(TSlotTable& table, std::int32_t opticalOffset)
{
    table.first();
    std::int32_t sum = 0;
    std::int32_t count = 0;
    do {
        const SlotRecord& record = table.current();
        if (record.select) {
            sum = wrapAdd(sum, record.delta);
            ++count;
        }
        table.next();
    } while (!table.eof());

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
