#include "CaptureReader.h"

#include "Tokens.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace corvane {

bool isMappingHeader(std::size_t index, std::string_view line)
{
    return index > 0 && contains(line, mappingHeaderMark);
}

bool isMappingRow(std::string_view line)
{
    return !line.empty() && line.front() == ' ';
}

bool isOpticalLine(std::string_view line)
{
    return contains(line, opticalMark);
}

namespace {

std::string_view tokenAt(const std::vector<std::string_view>& tokens, std::size_t index)
{
    if (index >= tokens.size())
        throw UserFacingError("List index out of bounds (" + std::to_string(index) + ")");
    return tokens[index];
}

// A row's tokens 0 to 8 are all the reader uses; the rest of the row is never split.
constexpr std::size_t rowTokens = 9;

// Tokens 1, 3, 6 and 8 of a row: slot, calculated mid, measured mid, thickness.
SlotRecord readRow(std::string_view line, std::vector<std::string_view>& tokens)
{
    splitTokens(stripLeadingBlanks(line), tokens, rowTokens);
    SlotRecord row;
    row.slot = toInteger(tokenAt(tokens, 1));
    row.calc = toInteger(tokenAt(tokens, 3));
    row.meas = toInteger(tokenAt(tokens, 6));
    row.thick = toDecimal(tokenAt(tokens, 8));
    return row;
}

// Line `index` continues the rows above it: a row, and not the next table's header (which
// may begin with a space too).
bool continuesRows(const CaptureLines& text, std::size_t index)
{
    const std::string_view line = text.line(index);
    return isMappingRow(line) && !isMappingHeader(index, line);
}

// True when a table without rows looks cut off by doubled line breaks: an empty line right
// after the header, and a row right after that.
bool rowsHiddenByDoubledLineEnds(const CaptureLines& text, std::size_t header)
{
    return header + 2 < text.lineCount() && text.line(header + 1).empty() &&
           continuesRows(text, header + 2);
}

std::int32_t scrollLinesFor(std::size_t header)
{
    constexpr std::size_t most = std::numeric_limits<std::int32_t>::max();
    return header >= most ? std::numeric_limits<std::int32_t>::max()
                          : static_cast<std::int32_t>(header) - 2;
}

} // namespace

std::size_t findMappingHeader(const CaptureLines& text)
{
    // A header on the first line is none: the search gives 0 for it as for no header.
    return text.lastLineContaining(mappingHeaderMark).value_or(0);
}

OpticalReading readOpticalLine(const CaptureLines& text, std::size_t found)
{
    // Token by token, keeping none: the line may be any length.
    const std::string_view line = text.line(found);
    std::size_t pos = 0;
    std::string_view token;
    bool closed = false;
    bool valueFound = false;
    while (!valueFound && nextToken(line, pos, token)) {
        valueFound = closed;
        closed = closed || token.back() == ')';
    }
    const std::string where =
        " in the line with \"Optical\" (line " + std::to_string(found + 1) + ")";
    if (!closed)
        throw UserFacingError("No token ends with ')'" + where +
                              ": the optical offset is the value after it");
    if (!valueFound)
        throw UserFacingError("No value follows ')'" + where);
    const std::string_view value = token;
    return OpticalReading{found, toInteger(value), std::string(value)};
}

std::optional<OpticalReading> readOpticalOffset(const CaptureLines& text)
{
    const std::optional<std::size_t> found = text.lastLineContaining(opticalMark);
    return found ? std::optional<OpticalReading>(readOpticalLine(text, *found)) : std::nullopt;
}

namespace {

// The table under line `header` (0: no mapping data), whose rows are the `rows` lines after
// it, with the optical offset of line `optical` (nothing: the carried one).
LoadResult readTable(const CaptureLines& text, std::size_t header, std::size_t rows,
                     std::optional<std::size_t> optical, const ReaderState& carried)
{
    LoadResult result;
    result.opticalOffset = carried.opticalOffset;
    result.scrollLines = carried.scrollLines;
    try {
        // The optical offset is read first in every case, so a bad "Optical" line fails even
        // a capture without a mapping table.
        if (optical) {
            const OpticalReading reading = readOpticalLine(text, *optical);
            result.opticalOffset = reading.value;
            result.opticalSource = OpticalSource::ThisCapture;
            result.opticalToken = reading.token;
            result.opticalLine = reading.line;
        }
        result.headerLine = header; // known once the optical offset has been read
        if (result.headerLine == 0) {
            result.outcome = LoadOutcome::NoData;
            result.opticalOffset = 0;
            result.opticalSource = OpticalSource::Cleared;
            return result;
        }

        // Room for every row at once: a table of a million rows is not copied as it grows.
        result.rows.reserve(rows);
        std::vector<std::string_view> tokens;
        for (std::size_t i = header + 1; i <= header + rows; ++i)
            result.rows.push_back(readRow(text.line(i), tokens));
        result.doubledLineEnds =
            result.rows.empty() && rowsHiddenByDoubledLineEnds(text, result.headerLine);
    } catch (const UserFacingError& e) {
        result.outcome = LoadOutcome::Failed;
        result.error = e;
        return result;
    }
    result.outcome = LoadOutcome::Loaded;
    result.scrollLines = scrollLinesFor(result.headerLine);
    return result;
}

} // namespace

LoadResult loadCapture(const CaptureLines& text, const ReaderState& carried)
{
    if (text.empty()) {
        LoadResult result; // NoLines
        result.opticalOffset = carried.opticalOffset;
        result.scrollLines = carried.scrollLines;
        return result;
    }
    // Both lines in one search: a capture without them is read once, not once for each.
    constexpr std::array<std::string_view, 2> marks{mappingHeaderMark, opticalMark};
    const std::vector<std::optional<std::size_t>> found = text.lastLinesContaining(marks);
    const std::size_t header = found[0].value_or(0);
    // No header follows the last: each line that begins with a space continues the rows.
    std::size_t rows = 0;
    while (header > 0 && header + 1 + rows < text.lineCount() &&
           isMappingRow(text.line(header + 1 + rows)))
        ++rows;
    return readTable(text, header, rows, found[1], carried);
}

std::vector<MappingTable> listMappingTables(const CaptureLines& text)
{
    std::vector<MappingTable> tables;
    std::optional<std::size_t> optical; // the last "Optical" line so far
    bool inRows = false;                // the line before was the last table's header or row
    for (std::size_t i = 0; i < text.lineCount(); ++i) {
        const std::string_view line = text.line(i);
        if (isOpticalLine(line))
            optical = i;
        if (isMappingHeader(i, line)) {
            tables.push_back({i, i, optical});
            inRows = true;
        } else if (inRows && isMappingRow(line)) {
            tables.back().lastLine = i;
            tables.back().opticalLine = optical; // a row's "Optical" is its table's
        } else {
            inRows = false;
        }
    }
    // The lines after the last table are its own.
    if (!tables.empty())
        tables.back().opticalLine = optical;
    return tables;
}

std::size_t bytesGivingTable(const IndexedCaptureLines& text, const MappingTable& table)
{
    const std::size_t last = std::max(table.lastLine, table.opticalLine.value_or(0));
    return text.lineStart(last + 1);
}

LoadResult loadMappingTable(const CaptureLines& text, const MappingTable& table,
                            const ReaderState& carried)
{
    return readTable(text, table.headerLine, table.lastLine - table.headerLine, table.opticalLine,
                     carried);
}

std::vector<std::string> noDataReport(const std::string& captureFile)
{
    return {std::string(38, '*'), "NO CASSETTE MAPPING DATA FOUND IN FILE", captureFile,
            std::string(38, '=')};
}

} // namespace corvane
