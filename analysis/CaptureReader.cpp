#include "CaptureReader.h"

#include "Tokens.h"

#include <array>
#include <limits>
#include <string_view>

namespace corvane {

namespace {

constexpr std::string_view headerMark = "waf#";
constexpr std::string_view opticalMark = "Optical";

std::string_view tokenAt(const std::vector<std::string_view>& tokens, std::size_t index)
{
    if (index >= tokens.size())
        throw UserFacingError("List index out of bounds (" + std::to_string(index) + ")");
    return tokens[index];
}

bool isMappingRow(std::string_view line)
{
    return !line.empty() && line.front() == ' ';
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

// True when a table without rows looks cut off by doubled line breaks: an empty line right
// after the header, and a row right after that.
bool rowsHiddenByDoubledLineEnds(const CaptureLines& text, std::size_t header)
{
    return header + 2 < text.lineCount() && text.line(header + 1).empty() &&
           isMappingRow(text.line(header + 2));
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
    return text.lastLineContaining(headerMark).value_or(0);
}

namespace {

// The optical offset on line `found`, the last line containing "Optical", if there is one.
std::optional<OpticalReading> readOpticalLine(const CaptureLines& text,
                                              std::optional<std::size_t> found)
{
    if (!found)
        return std::nullopt;

    // Token by token, keeping none: the line may be any length.
    const std::string_view line = text.line(*found);
    std::size_t pos = 0;
    std::string_view token;
    bool closed = false;
    bool valueFound = false;
    while (!valueFound && nextToken(line, pos, token)) {
        valueFound = closed;
        closed = closed || token.back() == ')';
    }
    const std::string where =
        " in the line with \"Optical\" (line " + std::to_string(*found + 1) + ")";
    if (!closed)
        throw UserFacingError("No token ends with ')'" + where +
                              ": the optical offset is the value after it");
    if (!valueFound)
        throw UserFacingError("No value follows ')'" + where);
    const std::string_view value = token;
    return OpticalReading{*found, toInteger(value), std::string(value)};
}

} // namespace

std::optional<OpticalReading> readOpticalOffset(const CaptureLines& text)
{
    return readOpticalLine(text, text.lastLineContaining(opticalMark));
}

LoadResult loadCapture(const CaptureLines& text, const ReaderState& carried)
{
    LoadResult result;
    result.opticalOffset = carried.opticalOffset;
    result.scrollLines = carried.scrollLines;
    if (text.empty())
        return result; // NoLines

    try {
        // The optical offset is read first in every case, so a bad "Optical" line fails even
        // a capture without a mapping table.
        // Both lines in one search: a capture without them is read once, not once for each.
        constexpr std::array<std::string_view, 2> marks{headerMark, opticalMark};
        const std::vector<std::optional<std::size_t>> found = text.lastLinesContaining(marks);
        const std::size_t header = found[0].value_or(0);
        if (const std::optional<OpticalReading> optical = readOpticalLine(text, found[1])) {
            result.opticalOffset = optical->value;
            result.opticalSource = OpticalSource::ThisCapture;
            result.opticalToken = optical->token;
        }
        result.headerLine = header; // known once the optical offset has been read
        if (result.headerLine == 0) {
            result.outcome = LoadOutcome::NoData;
            result.opticalOffset = 0;
            result.opticalSource = OpticalSource::Cleared;
            return result;
        }

        // Room for every row at once: a table of a million rows is not copied as it grows.
        std::size_t rows = 0;
        while (result.headerLine + 1 + rows < text.lineCount() &&
               isMappingRow(text.line(result.headerLine + 1 + rows)))
            ++rows;
        result.rows.reserve(rows);

        std::vector<std::string_view> tokens;
        for (std::size_t i = result.headerLine + 1; i < text.lineCount(); ++i) {
            const std::string_view line = text.line(i);
            if (!isMappingRow(line))
                break;
            result.rows.push_back(readRow(line, tokens));
        }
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

std::vector<std::string> noDataReport(const std::string& captureFile)
{
    return {std::string(38, '*'), "NO CASSETTE MAPPING DATA FOUND IN FILE", captureFile,
            std::string(38, '=')};
}

} // namespace corvane
