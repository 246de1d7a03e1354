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

std::vector<std::string> slotTableLines(const std::vector<SlotRecord>& rows)
{
    std::vector<std::array<std::string, 7>> cells;
    cells.reserve(rows.size());
    for (const SlotRecord& row : rows)
        cells.push_back(slotCellTexts(row));
    std::array<std::size_t, 7> widths{};
    for (std::size_t c = 0; c < widths.size(); ++c) {
        widths[c] = std::string_view(slotColumnHeadings[c]).size();
        for (const auto& row : cells)
            widths[c] = std::max(widths[c], row[c].size());
    }
    auto line = [&widths](auto cellOf) {
        std::string text;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            const std::string cell = cellOf(c);
            text += std::string(c == 0 ? 0 : 2, ' ');
            text += std::string(widths[c] - cell.size(), ' ') + cell;
        }
        return text;
    };
    std::vector<std::string> lines;
    lines.push_back(line([](std::size_t c) { return std::string(slotColumnHeadings[c]); }));
    for (const auto& row : cells)
        lines.push_back(line([&row](std::size_t c) { return row[c]; }));
    return lines;
}

} // namespace corvane
