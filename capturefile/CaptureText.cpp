/*
 * Gives access to a capture by line: the constructor takes over the bytes and indexes them piece
 * by piece, and lookups then convert between line numbers and byte offsets. Returned views point
 * into the bytes held here, so they must not outlive them.
 */
#include "CaptureText.h"

#include <algorithm>
#include <utility>

namespace corvane {

CaptureText::CaptureText(CaptureBytes bytes) : m_bytes(std::move(bytes))
{
    indexLines();
}

void CaptureText::indexLines()
{
    m_index = LineIndex();
    m_bytes.forEachPiece([this](std::string_view piece) {
        m_index.append(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
    });
}

std::string_view CaptureText::line(std::size_t index) const
{
    const LineIndex::Span span = m_index.line(text(), index);
    return {m_bytes.data() + span.start, span.end - span.start};
}

std::size_t CaptureText::lineAt(std::size_t offset) const
{
    // An offset at or past the end counts as the last line: 2 for three lines, 0 when there are
    // none.
    if (offset >= m_bytes.size())
        return m_index.lineCount() > 0 ? m_index.lineCount() - 1 : 0;
    return m_index.lineAt(text(), offset);
}

std::size_t CaptureText::lineStart(std::size_t index) const
{
    return index < lineCount() ? m_index.line(text(), index).start : size();
}

std::vector<std::string_view> CaptureText::pieces(std::size_t begin, std::size_t end) const
{
    end = std::min(end, size());
    if (begin >= end)
        return {};
    return {bytes().substr(begin, end - begin)};
}

std::vector<std::optional<std::size_t>>
CaptureText::lastLinesHolding(std::span<const std::string_view> texts) const
{
    std::vector<std::optional<std::size_t>> found = m_bytes.lastOccurrences(texts);
    // Offsets become line numbers in place; a text not found stays empty.
    for (std::optional<std::size_t>& at : found) {
        if (at)
            at = lineAt(*at);
    }
    return found;
}

} // namespace corvane
