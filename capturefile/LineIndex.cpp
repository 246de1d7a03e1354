#include "LineIndex.h"

#include "LineBreaks.h"

#include <stdexcept>
#include <utility>

namespace corvane {

LineIndexBuilder::LineIndexBuilder(std::size_t size, std::size_t lineEnds)
    : m_size(size), m_capacity(lineEnds + 2)
{
    m_index.starts = PageBuffer(m_capacity * sizeof(std::size_t));
    static_cast<std::size_t*>(m_index.starts.data())[0] = 0;
}

void LineIndexBuilder::add(const unsigned char* p, std::size_t length)
{
    if (length == 0)
        return;
    auto* starts = static_cast<std::size_t*>(m_index.starts.data());
    const std::size_t base = m_offset;
    const bool lfAfterCr = base > 0 && m_lastByte == '\r' && p[0] == '\n';
    if (lfAfterCr) {
        // The CR that ended the piece before was taken for a lone one: the line ends here.
        starts[m_lines - 1] = base + 1;
        m_lineStart = base + 1;
    }
    linebreaks::forEachLineEnd(p, length, [&](std::size_t i) {
        if (i == 0 && lfAfterCr)
            return;
        const std::size_t at = base + i;
        // The line's length without its break; a CR before this LF is only looked at when
        // the line might be the longest.
        if (at - m_lineStart > m_longest) {
            const unsigned char before = i > 0 ? p[i - 1] : m_lastByte;
            const std::size_t lineLength =
                at - m_lineStart - (p[i] == '\n' && at > m_lineStart && before == '\r');
            m_longest = lineLength > m_longest ? lineLength : m_longest;
        }
        if (m_lines + 1 >= m_capacity) // the count and the scan disagree: never write past it
            throw std::logic_error("Line index overflow");
        starts[m_lines++] = at + 1;
        m_lineStart = at + 1;
    });
    m_offset += length;
    m_lastByte = p[length - 1];
}

LineIndex LineIndexBuilder::finish()
{
    auto* starts = static_cast<std::size_t*>(m_index.starts.data());
    if (m_offset != m_size)
        throw std::logic_error("Line index incomplete");
    if (m_size == 0)
        return std::move(m_index);
    std::size_t lines = m_lines;
    if (m_lineStart < m_size) {
        if (m_size - m_lineStart > m_longest)
            m_longest = m_size - m_lineStart;
        starts[lines] = m_size; // the last line has no break of its own
    } else {
        --lines; // a break at the very end adds no empty line
    }
    m_index.lineCount = lines;
    m_index.longestLine = m_longest;
    return std::move(m_index);
}

LineIndex indexLines(const unsigned char* p, std::size_t size)
{
    LineIndexBuilder builder(size, linebreaks::countLineBreaks(p, size));
    builder.add(p, size);
    return builder.finish();
}

} // namespace corvane
