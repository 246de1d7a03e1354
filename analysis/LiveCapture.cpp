#include "LiveCapture.h"

#include "Tokens.h"

#include <algorithm>

namespace corvane {

namespace {

// The marks the reader looks for, looked for here line by line as the lines settle, so that
// no line is searched twice: the mapping header (one on the first line counts as none) and
// the line the optical offset comes from. The results themselves are always the reader's.
constexpr std::string_view headerMark = "waf#";
constexpr std::string_view opticalMark = "Optical";

// A mapping row begins with a space (a tab does not count), as the reader has it.
bool isRow(std::string_view line)
{
    return !line.empty() && line.front() == ' ';
}

} // namespace

LiveCapture::LiveCapture(const ReaderState& carried, std::size_t blockSize)
    : m_text(std::make_shared<GrowingCaptureText>(blockSize)), m_carried(carried)
{
}

LiveUpdate LiveCapture::receive(std::string_view bytes)
{
    m_text->append(bytes);
    return review(false);
}

LiveUpdate LiveCapture::quiet()
{
    m_text->settle();
    return review(true);
}

LiveTableState LiveCapture::tableState() const
{
    if (m_header == 0)
        return LiveTableState::NoTable;
    // A row that began after the pause is still arriving.
    const bool quietAfterRows = m_quietAt && *m_quietAt == m_rows && m_text->openBytes().empty();
    return m_rowsEnded || quietAfterRows ? LiveTableState::Complete : LiveTableState::Arriving;
}

bool LiveCapture::provisional() const
{
    return tableState() == LiveTableState::Complete && !m_rowsEnded;
}

void LiveCapture::advance()
{
    const std::size_t index = m_lines - 1;
    const std::string_view line = m_text->line(index);
    if (index > 0 && contains(line, headerMark)) {
        // A new header right after the rows of the table before ends that table: it was
        // complete the moment this line began, so it is shown before the new one arrives.
        if (m_header > 0 && !m_rowsEnded && m_header + 1 + m_rows == index) {
            m_rowsEnded = true;
            showIfComplete(index);
        }
        m_header = index;
        m_rows = 0;
        m_rowsEnded = false;
        m_quietAt.reset();
    } else if (m_header > 0 && !m_rowsEnded && m_header + 1 + m_rows == index) {
        if (isRow(line))
            ++m_rows;
        else
            m_rowsEnded = true;
    }
    if (contains(line, opticalMark))
        m_optical = index;
    showIfComplete(m_lines);
}

void LiveCapture::showIfComplete(std::size_t lines)
{
    if (tableState() != LiveTableState::Complete)
        return;
    if (m_shown && m_header == m_shownHeader && m_rows == m_shownRows &&
        m_optical == m_shownOptical)
        return;
    m_shown = loadCapture(m_text->settledPrefix(lines), m_carried);
    // The last line the result comes from: the table's last row, or a later "Optical" line.
    // Not the line that completed the table: only its first byte may have arrived (a prompt).
    m_shownBytes = m_text->lineStart(std::max(m_header + m_rows, m_optical.value_or(0)) + 1);
    m_shownHeader = m_header;
    m_shownRows = m_rows;
    m_shownOptical = m_optical;
}

LiveUpdate LiveCapture::review(bool quiet)
{
    const bool shownBefore = m_shown.has_value();
    const std::size_t headerBefore = m_shownHeader;
    const std::size_t rowsBefore = m_shownRows;
    const std::optional<std::size_t> opticalBefore = m_shownOptical;

    for (const std::size_t settled = m_text->settledLineCount(); m_lines < settled;) {
        ++m_lines;
        advance();
    }
    // The first byte of a line still arriving already tells whether it is a row; a pause
    // after a row completes the table for now.
    if (m_header > 0 && !m_rowsEnded && m_header + 1 + m_rows == m_lines) {
        const std::string_view open = m_text->openBytes();
        if (!open.empty() && open.front() != ' ')
            m_rowsEnded = true;
        else if (quiet && open.empty() && m_rows > 0)
            m_quietAt = m_rows;
        showIfComplete(m_lines);
    }

    LiveUpdate update;
    if (!m_shown)
        return update;
    if (!shownBefore || m_shownHeader != headerBefore)
        update.change = TableChange::NewTable;
    else if (m_shownRows != rowsBefore)
        update.change = TableChange::ExtendedTable;
    else if (m_shownOptical != opticalBefore)
        update.change = TableChange::OpticalOffset;
    else
        return update;
    update.result = m_shown;
    return update;
}

} // namespace corvane
