#include "LineIndex.h"

#include "LineBreaks.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace corvane {

LineIndex::Mark LineIndex::markAt(std::size_t offset, std::size_t line)
{
    constexpr std::uint64_t offsets = (std::uint64_t{1} << 48) - 1;
    if (offset > offsets)
        throw std::length_error("Line index too large");
    Mark mark;
    mark.offset = offset & offsets;
    mark.line = line % groupLines;
    return mark;
}

LineIndex::LineIndex()
{
    m_groups.push_back(0);
    m_marks.push_back(markAt(0, 0));
}

void LineIndex::append(const unsigned char* p, std::size_t length)
{
    if (length == 0)
        return;
    const std::size_t base = m_size;
    const bool lfAfterCr = base > 0 && m_lastByte == '\r' && p[0] == '\n';
    if (lfAfterCr) {
        // The CR that ended the piece before was taken for a lone one: the line starts after
        // this LF, and its mark, if it has one, moves with it.
        m_lineStart = base + 1;
        Mark& last = m_marks.back();
        if (last.offset == base)
            last = markAt(base + 1, m_lineEnds);
        else if (base + 1 - last.offset >= markSpacing)
            addMark(base + 1, m_lineEnds);
    }
    m_size = base + length; // the scan below may look at every byte of the piece
    // Kept in locals while the piece is scanned: most line ends only move the line start.
    std::size_t lineStart = m_lineStart;
    std::size_t lineEnds = m_lineEnds;
    std::size_t longest = m_longest;
    std::size_t markDue = m_marks.back().offset + markSpacing; // a line start from here on
    linebreaks::forEachLineEnd(p, length, [&](std::size_t i) {
        if (i == 0 && lfAfterCr)
            return;
        const std::size_t at = base + i;
        // The line's length without its break; a CR before this LF is only looked at when
        // the line might be the longest.
        if (at - lineStart > longest) {
            const unsigned char before = i > 0 ? p[i - 1] : m_lastByte;
            const std::size_t lineLength =
                at - lineStart - (p[i] == '\n' && at > lineStart && before == '\r');
            longest = std::max(longest, lineLength);
        }
        lineStart = at + 1;
        ++lineEnds;
        if (lineEnds % groupLines == 0 || lineStart >= markDue) {
            addMark(lineStart, lineEnds);
            markDue = lineStart + markSpacing;
        }
    });
    m_lineStart = lineStart;
    m_lineEnds = lineEnds;
    m_longest = std::max(longest, m_size - m_lineStart); // the last line may have no break yet
    m_lastByte = p[length - 1];
}

// A mark for line `line`, which starts at `offset`; a new group when the line begins one.
void LineIndex::addMark(std::size_t offset, std::size_t line)
{
    if (line % groupLines == 0) {
        if (m_marks.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("Line index too large");
        m_groups.push_back(static_cast<std::uint32_t>(m_marks.size()));
    }
    m_marks.push_back(markAt(offset, line));
}

const LineIndex::Mark& LineIndex::markBefore(std::size_t line, std::size_t& markLine) const
{
    const std::size_t group = line / groupLines;
    const auto first = m_marks.begin() + m_groups[group];
    const auto last =
        group + 1 < m_groups.size() ? m_marks.begin() + m_groups[group + 1] : m_marks.end();
    const std::size_t inGroup = line % groupLines;
    const auto after = std::upper_bound(first, last, inGroup,
                                        [](std::size_t l, const Mark& m) { return l < m.line; });
    const Mark& mark = *(after - 1); // the group's first mark is its line 0
    markLine = group * groupLines + mark.line;
    return mark;
}

std::size_t LineIndex::lineStart(const unsigned char* text, std::size_t line) const
{
    if (line >= m_lineEnds)
        return m_lineStart;
    std::size_t markLine = 0;
    std::size_t at = markBefore(line, markLine).offset;
    for (; markLine < line; ++markLine)
        at = linebreaks::nextLineEnd(text, m_size, at) + 1;
    return at;
}

LineIndex::Span LineIndex::line(const unsigned char* text, std::size_t line) const
{
    const std::size_t start = lineStart(text, line);
    if (line >= m_lineEnds)
        return {start, m_size}; // the last line, with no break of its own
    std::size_t nextStart = m_lineStart;
    if (line + 1 < m_lineEnds) {
        std::size_t markLine = 0;
        const Mark& mark = markBefore(line + 1, markLine);
        // An unmarked start lies less than markSpacing past the mark before it.
        nextStart = markLine == line + 1 ? std::size_t{mark.offset}
                                         : linebreaks::nextLineEnd(text, m_size, start) + 1;
    }
    std::size_t end = nextStart - 1; // the LF or lone CR that ends the line
    if (text[end] == '\n' && end > start && text[end - 1] == '\r')
        --end;
    return {start, end};
}

LineIndex::Span LineIndex::nextLine(const unsigned char* text, Span line) const
{
    const bool crLf = text[line.end] == '\r' && line.end + 1 < m_size && text[line.end + 1] == '\n';
    const std::size_t start = line.end + (crLf ? 2 : 1);
    std::size_t end = linebreaks::nextLineEnd(text, m_size, start);
    if (end < m_size && text[end] == '\n' && end > start && text[end - 1] == '\r')
        --end;
    return {start, end};
}

std::size_t LineIndex::lineAt(const unsigned char* text, std::size_t offset) const
{
    const auto group = std::upper_bound(m_groups.begin(), m_groups.end(), offset,
                                        [this](std::size_t o, std::uint32_t mark) {
                                            return o < m_marks[mark].offset;
                                        }) -
                       1;
    const auto first = m_marks.begin() + *group;
    const auto last = group + 1 < m_groups.end() ? m_marks.begin() + *(group + 1) : m_marks.end();
    const auto mark = std::upper_bound(first, last, offset,
                                       [](std::size_t o, const Mark& m) { return o < m.offset; }) -
                      1;
    std::size_t line = static_cast<std::size_t>(group - m_groups.begin()) * groupLines + mark->line;
    // Count the line ends before `offset`. Unmarked line starts lie less than markSpacing past
    // the mark, so no end beyond that counts: the scan stops there even inside a long line.
    const std::size_t limit = std::min<std::size_t>(offset, mark->offset + markSpacing);
    const std::size_t scanned = std::min(m_size, limit + 1); // a CR's LF included
    for (std::size_t at = mark->offset;;) {
        const std::size_t end = linebreaks::nextLineEnd(text, scanned, at);
        if (end >= limit)
            return line;
        ++line;
        at = end + 1;
    }
}

std::size_t LineIndex::memoryBytes() const
{
    return m_marks.capacity() * sizeof(Mark) + m_groups.capacity() * sizeof(std::uint32_t);
}

void LineIndex::shrinkToFit()
{
    m_marks.shrink_to_fit();
    m_groups.shrink_to_fit();
}

} // namespace corvane
