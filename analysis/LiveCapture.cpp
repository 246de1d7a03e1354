#include "LiveCapture.h"

namespace corvane {

namespace {

// The mark of the line the reader takes the optical offset from.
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
    const std::size_t header = findMappingHeader(m_text->settledPrefix(m_lines));
    if (header != m_header) {
        // A new header right after the rows of the table before ends that table: it was
        // complete the moment this line began, so it is shown before the new one arrives.
        if (m_header > 0 && !m_rowsEnded && m_header + 1 + m_rows == m_lines - 1) {
            m_rowsEnded = true;
            showIfComplete(m_lines - 1);
        }
        m_header = header;
        m_rows = 0;
        m_rowsEnded = false;
        m_quietAt.reset();
        return;
    }
    if (m_header == 0)
        return;
    if (!m_rowsEnded && m_header + 1 + m_rows == m_lines - 1) {
        if (isRow(m_text->line(m_lines - 1)))
            ++m_rows;
        else
            m_rowsEnded = true;
    }
    showIfComplete(m_lines);
}

void LiveCapture::showIfComplete(std::size_t lines)
{
    if (tableState() != LiveTableState::Complete)
        return;
    const GrowingCaptureText::Prefix prefix = m_text->settledPrefix(lines);
    const std::optional<std::size_t> optical = prefix.lastLineContaining(opticalMark);
    if (m_shown && m_header == m_shownHeader && m_rows == m_shownRows && optical == m_shownOptical)
        return;
    m_shown = loadCapture(prefix, m_carried);
    m_shownHeader = m_header;
    m_shownRows = m_rows;
    m_shownOptical = optical;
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
