#pragma once

#include "SlotTable.h"

#include <array>
#include <string>
#include <vector>

namespace corvane {

// One row of the slot grid as printed text, in the order of `slotColumnHeadings`: the tick as
// "[x]" or "[ ]", the numbers whole, the thickness with one decimal, the delta's hex word.
std::array<std::string, 7> slotCellTexts(const SlotRecord& record);

// The headings and one line per row, every column right-aligned to its widest text, two
// spaces apart: the slot table as the report and the text service record print it.
std::vector<std::string> slotTableLines(const std::vector<SlotRecord>& rows);

} // namespace corvane
