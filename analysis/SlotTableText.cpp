/*
 * Prints slot records as right-aligned text columns. The constructor measures the headings and
 * every row's cells once; headingLine() and rowLine() then pad to those widths without seeing the
 * other rows.
 */
#include "SlotTableText.h"

#include "ResultLabels.h"
#include "ResultText.h"

#include <algorithm>
#include <string_view>

namespace corvane {

std::array<std::string, 7> slotCellTexts(const SlotRecord& r)
{
    return {r.select ? "[x]" : "[ ]", decimalText(r.slot),    decimalText(r.calc),
            decimalText(r.meas),      thicknessText(r.thick), decimalText(r.delta),
            hexWordText(r.hex)};
}

SlotTableLayout::SlotTableLayout(std::span<const SlotRecord> rows)
{
    // Starting from the heading widths keeps the headings whole above narrow numbers or an empty
    // table.
    for (std::size_t c = 0; c < m_widths.size(); ++c)
        m_widths[c] = std::string_view(slotColumnHeadings[c]).size();
    for (const SlotRecord& row : rows) {
        const auto cells = slotCellTexts(row);
        for (std::size_t c = 0; c < m_widths.size(); ++c)
            m_widths[c] = std::max(m_widths[c], cells[c].size());
    }
}

std::string SlotTableLayout::headingLine() const
{
    std::array<std::string, 7> headings;
    for (std::size_t c = 0; c < headings.size(); ++c)
        headings[c] = slotColumnHeadings[c];
    return line(headings);
}

std::string SlotTableLayout::rowLine(const SlotRecord& row) const
{
    return line(slotCellTexts(row));
}

std::string SlotTableLayout::line(const std::array<std::string, 7>& cells) const
{
    std::string text;
    for (std::size_t c = 0; c < m_widths.size(); ++c) {
        if (c > 0)
            text.append(2, ' ');
        // Rows must be among those measured, with unchanged texts: a wider cell would wrap this
        // unsigned subtraction. Under "Slot #", 6 wide, "13" gets 4 blanks if no cell is wider.
        text.append(m_widths[c] - cells[c].size(), ' ');
        text += cells[c];
    }
    return text;
}

} // namespace corvane
