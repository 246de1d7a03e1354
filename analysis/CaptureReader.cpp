#include "CaptureReader.h"

#include "AnalysisError.h"
#include "Tokens.h"

#include <limits>
#include <string_view>

namespace corvane {

namespace {

constexpr std::string_view headerMark = "waf#";
constexpr std::string_view opticalMark = "Optical";

// Index of the last line containing `mark`, or 0 when there is none.
std::size_t findLast(const CaptureText& text, std::string_view mark)
{
    return text.lastLineContaining(mark).value_or(0);
}

std::string_view tokenAt(const std::vector<std::string_view>& tokens, std::size_t index)
{
    if (index >= tokens.size())
        throw AnalysisError("List index out of bounds (" + std::to_string(index) + ")");
    return tokens[index];
}

bool isMappingRow(std::string_view line)
{
    return !line.empty() && line.front() == ' ';
}

// A row's tokens 0 to 8 are all the reader uses; the rest of the row is never split.
constexpr std::size_t rowTokens = 9;

} // namespace

bool CaptureReader::ReadOpticalOffset()
{
    const std::optional<std::size_t> found = m_text.lastLineContaining(opticalMark);
    if (!found)
        return false;

    // Token by token, keeping none: the line may be any length.
    const std::string_view line = m_text.line(*found);
    std::size_t pos = 0;
    std::string_view token;
    bool closed = false;
    bool valueFound = false;
    while (!valueFound && nextToken(line, pos, token)) {
        valueFound = closed;
        closed = closed || token.back() == ')';
    }
    if (!valueFound)
        throw AnalysisError("No value follows ')' in the line with \"Optical\" (line " +
                            std::to_string(*found + 1) + ")");
    const std::string_view value = token;
    m_state.opticalOffset = toInteger(value);
    m_state.opticalToken = std::string(value);
    m_state.opticalFound = true;
    return true;
}

std::size_t CaptureReader::FindMappingHeader()
{
    const std::size_t header = findLast(m_text, headerMark);
    ReadOpticalOffset();
    return header;
}

LoadOutcome CaptureReader::LoadMappingRows()
{
    if (m_text.empty())
        return LoadOutcome::NoLines;

    m_state.opticalFound = false;
    m_header = FindMappingHeader();
    TSlotTable& table = m_data.tblData;
    if (m_header == 0) {
        table.emptyTable();
        m_state.opticalOffset = 0;
        m_data.updateResults();
        return LoadOutcome::NoData;
    }

    // Room for every row at once: a table of a million rows is not copied as it grows.
    std::size_t rows = 0;
    while (m_header + 1 + rows < m_text.lineCount() &&
           isMappingRow(m_text.line(m_header + 1 + rows)))
        ++rows;
    table.reserve(rows);

    std::vector<std::string_view> tokens;
    std::size_t appended = 0;
    for (std::size_t i = m_header + 1; i < m_text.lineCount(); ++i) {
        const std::string_view line = m_text.line(i);
        if (!isMappingRow(line))
            break;
        splitTokens(stripLeadingBlanks(line), tokens, rowTokens);
        table.append();
        try {
            table.setSelect(false);
            table.setSlot(toInteger(tokenAt(tokens, 1)));
            table.setCalc(toInteger(tokenAt(tokens, 3)));
            table.setMeas(toInteger(tokenAt(tokens, 6)));
            table.setThick(toDecimal(tokenAt(tokens, 8)));
        } catch (...) {
            table.cancel(); // a half-filled row never reaches the table
            throw;
        }
        table.post();
        ++appended;
    }

    if (appended == 0) {
        // A header without rows: nothing to select, but the results still show the offset.
        m_data.updateResults();
    } else {
        table.first();
        table.edit();
        table.setSelect(true); // the change handler recomputes with the first row alone
    }

    constexpr std::size_t most = std::numeric_limits<std::int32_t>::max();
    m_state.scrollLines = m_header >= most ? std::numeric_limits<std::int32_t>::max()
                                           : static_cast<std::int32_t>(m_header) - 2;
    return LoadOutcome::Loaded;
}

std::vector<std::string> noDataReport(const std::string& captureFile)
{
    return {std::string(38, '*'), "NO CASSETTE MAPPING DATA FOUND IN FILE", captureFile,
            std::string(38, '=')};
}

} // namespace corvane
