#include "LiveCapture.h"

#include "UserFacingError.h"

#include <algorithm>

namespace corvane {

LiveCapture::LiveCapture(const ReaderState& carried, std::size_t blockSize)
    : m_text(std::make_shared<GrowingCaptureText>(blockSize)), m_carried(carried),
      m_blockSize(blockSize)
{
}

LiveUpdate LiveCapture::receive(std::string_view bytes)
{
    linkBack(); // bytes after a loss never join the part before it
    m_text->append(bytes);
    return review(false, false, false);
}

LiveUpdate LiveCapture::quiet()
{
    if (m_lost)
        return {}; // the port is away, not quiet: a table it cut stays cut
    m_text->settle();
    return review(true, true, false);
}

LiveUpdate LiveCapture::end()
{
    m_text->settle();
    m_ended = true;
    return review(false, true, true);
}

LiveUpdate LiveCapture::linkLost()
{
    if (m_lost)
        return {};
    m_text->settle();
    m_lost = true;
    return review(false, true, false);
}

void LiveCapture::linkBack()
{
    if (!m_lost)
        return;
    m_lost = false;
    // As the window carries an offset from one capture it opens into the next.
    if (m_shown)
        m_carried.opticalOffset = m_shown->opticalOffset;
    m_text = std::make_shared<GrowingCaptureText>(m_blockSize);
    ++m_part;
    m_lines = 0;
    m_header = 0;
    m_rows = 0;
    m_rowsEnded = false;
    m_quietAt.reset();
    m_optical.reset();
    m_tableOptical.reset();
    m_held.reset();
}

LiveTableState LiveCapture::tableState() const
{
    if (m_header == 0) // a table of a part before is complete
        return m_shown ? LiveTableState::Complete : LiveTableState::NoTable;
    // A row that began after the pause is still arriving.
    const bool quietAfterRows = m_quietAt && *m_quietAt == m_rows && m_text->openBytes().empty();
    return m_rowsEnded || quietAfterRows ? LiveTableState::Complete : LiveTableState::Arriving;
}

bool LiveCapture::provisional() const
{
    // Shown, and still the last table: only a pause can have completed it.
    return shownHere() && !m_lost && m_header == m_shownTable.headerLine && !m_rowsEnded;
}

std::optional<std::size_t> LiveCapture::passedOnOptical() const
{
    // The table arriving after the one shown takes the "Optical" lines after the shown one's.
    if (shownHere() && m_header != m_shownTable.headerLine && m_tableOptical &&
        *m_tableOptical > m_shownTable.lastLine)
        return m_tableOptical;
    return std::nullopt;
}

SessionFacts LiveCapture::facts() const
{
    return {tableState(),   provisional(),     m_held,  m_applied,        m_appliedAtEnd,
            movedOptical(), passedOnOptical(), m_ended, endsInsideLine(), m_lost};
}

std::optional<std::size_t> LiveCapture::heldLine() const
{
    // After the rows of the table shown, which is still the last table, and not yet applied.
    if (!shownHere() || m_header != m_shownTable.headerLine || !m_optical ||
        *m_optical <= m_header + m_rows || m_optical == m_applied)
        return std::nullopt;
    return m_optical;
}

void LiveCapture::advance()
{
    const std::size_t index = m_lines - 1;
    const std::string_view line = m_text->line(index);
    const bool optical = isOpticalLine(line);
    const bool nextRow = m_header > 0 && !m_rowsEnded && m_header + 1 + m_rows == index;
    if (isMappingHeader(index, line)) {
        // A new header right after the rows of the table before ends that table: it was
        // complete the moment this line began, so it is shown before the new one arrives,
        // with the "Optical" lines before this one.
        if (nextRow) {
            m_rowsEnded = true;
            showIfComplete();
        }
        // A line that counted for the table shown belongs to this header's table after all.
        if (m_applied && shownHere()) {
            m_moved = m_applied;
            m_applied.reset();
            show(m_shownTable, m_shownTable.opticalLine);
        }
        if (optical)
            m_optical = index;
        m_header = index;
        m_rows = 0;
        m_rowsEnded = false;
        m_quietAt.reset();
        m_tableOptical = m_optical;
    } else {
        if (optical)
            m_optical = index;
        if (nextRow && isMappingRow(line)) {
            ++m_rows;
            m_tableOptical = m_optical; // a row's "Optical" is its table's
        } else if (nextRow) {
            m_rowsEnded = true;
        }
    }
    showIfComplete();
}

void LiveCapture::showIfComplete()
{
    if (m_header == 0 || tableState() != LiveTableState::Complete)
        return; // no table of this part yet
    if (m_shown && (!shownHere() || m_shownTable.headerLine != m_header))
        m_moved.reset(); // said of the table shown before
    if (m_shown && !shownHere())
        m_applied.reset(); // said of a table of a part before
    show({m_header, m_header + m_rows, m_tableOptical}, m_applied ? m_applied : m_tableOptical);
}

void LiveCapture::show(const MappingTable& table, std::optional<std::size_t> optical)
{
    if (shownHere() && table == m_shownTable && optical == m_shownOptical)
        return;
    // The lines the result comes from: the table's, and a later "Optical" line applied to it.
    // Not the line that completed the table: only its first byte may have arrived (a prompt).
    const std::size_t last = std::max(table.lastLine, optical.value_or(0));
    m_shown = loadMappingTable(m_text->settledPrefix(last + 1),
                               {table.headerLine, table.lastLine, optical}, m_carried);
    m_shownBytes = m_text->lineStart(last + 1);
    m_shownTable = table;
    m_shownOptical = optical;
    m_shownPart = m_part;
    m_shownText = m_text;
}

void LiveCapture::readHeld()
{
    const std::optional<std::size_t> line = heldLine();
    if (!line) {
        m_held.reset();
        return;
    }
    if (m_held && m_held->line == *line)
        return;
    HeldOptical held;
    held.line = *line;
    try {
        held.value = readOpticalLine(m_text->settledPrefix(*line + 1), *line).value;
    } catch (const UserFacingError& e) {
        held.error = e.message();
    }
    m_held = held;
}

LiveUpdate LiveCapture::review(bool quiet, bool applyHeld, bool atEnd)
{
    const bool shownBefore = m_shown.has_value();
    const std::size_t partBefore = m_shownPart;
    const MappingTable tableBefore = m_shownTable;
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
        showIfComplete();
    }
    // No header came after the held line before the pause or the end: it counts for the
    // table shown, as it does in the log read as a file.
    if (applyHeld) {
        if (const std::optional<std::size_t> held = heldLine()) {
            m_applied = held;
            m_appliedAtEnd = atEnd;
            show(m_shownTable, m_applied);
        }
    }
    readHeld();

    LiveUpdate update;
    if (!m_shown)
        return update;
    if (!shownBefore || m_shownPart != partBefore ||
        m_shownTable.headerLine != tableBefore.headerLine)
        update.change = TableChange::NewTable;
    else if (m_shownTable.lastLine != tableBefore.lastLine)
        update.change = TableChange::ExtendedTable;
    else if (m_shownOptical != opticalBefore)
        update.change = TableChange::OpticalOffset;
    else
        return update;
    update.result = m_shown;
    return update;
}

} // namespace corvane
