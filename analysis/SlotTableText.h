#pragma once

#include "SlotTable.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace corvane {

// One row of the slot grid as printed text, in the order of `slotColumnHeadings`: the tick as
// "[x]" or "[ ]", the numbers whole, the thickness with one decimal, the delta's hex word.
std::array<std::string, 7> slotCellTexts(const SlotRecord& record);

// The slot table as the text service record prints it: the headings and one line per row,
// every column right-aligned to its widest text, two spaces apart. The widths come from one
// pass over the rows, so the lines can then be made one at a time and written as they come,
// whatever the number of rows.
class SlotTableLayout
{
public:
    explicit SlotTableLayout(std::span<const SlotRecord> rows);

    std::string headingLine() const;
    std::string rowLine(const SlotRecord& row) const;

private:
    std::string line(const std::array<std::string, 7>& cells) const;

    std::array<std::size_t, 7> m_widths{};
};

} // namespace corvane
