#include "SparseCaptureText.h"

#include "LineBreaks.h"

#include <algorithm>
#include <utility>

namespace corvane {

SparseCaptureText::SparseCaptureText(CaptureBytes bytes) : m_bytes(std::move(bytes))
{
    findLastLineEnd();
}

void SparseCaptureText::findLastLineEnd()
{
    // The last line needs no break of its own; a break at the very end adds no empty line.
    m_unended = size() > 0 && !linebreaks::isBreak(data()[size() - 1]);
}

std::size_t SparseCaptureText::lineEnds() const
{
    if (!m_lineEnds)
        m_lineEnds = m_bytes.countLineBreaks();
    return *m_lineEnds;
}

// The line holding byte `offset` and where it starts. `offset` is where a found text begins,
// so it is no CR or LF: the lines on either side of it are told apart by the bytes alone.
SparseCaptureText::KnownLine SparseCaptureText::lineHolding(std::size_t offset) const
{
    const unsigned char* p = data();
    // The line's index is the number of line ends before `offset`, counted on the shorter side
    // of it (the wanted lines are usually near the end). Whether a byte ends a line depends on
    // it and the next byte only, so either side is counted exactly on its own.
    KnownLine found;
    found.index = offset >= size() / 2
                      ? lineEnds() - linebreaks::countLineBreaks(p + offset, size() - offset)
                      : linebreaks::countLineBreaks(p, offset);
    // Its start: after the last line end before `offset`, looked for a block at a time.
    constexpr std::size_t block = 4096;
    std::size_t limit = offset;
    while (limit > 0) {
        const std::size_t begin = limit > block ? limit - block : 0;
        // A CR at the block's edge is judged as the last byte: the byte after it is no LF, or
        // the block after it (searched before) would have held a line end.
        std::size_t last = size();
        linebreaks::forEachLineEnd(p + begin, limit - begin,
                                   [&](std::size_t i) { last = begin + i; });
        if (last != size()) {
            found.start = last + 1;
            return found;
        }
        limit = begin;
    }
    return found;
}

SparseCaptureText::KnownLine SparseCaptureText::nearestKnownAtOrBefore(std::size_t index) const
{
    KnownLine best; // the first line starts the capture
    for (const KnownLine& known : m_found) {
        if (known.index <= index && known.index >= best.index)
            best = known;
    }
    for (const KnownLine& known : {m_lastRead, m_afterLastRead}) {
        if (known.index <= index && known.index >= best.index)
            best = known;
    }
    return best;
}

std::string_view SparseCaptureText::bytesFrom(std::size_t from, std::size_t least) const
{
    // A window of a MiB: reading rows in order reads the file a MiB at a time. A line longer
    // than that is read in place, as its bytes would take as much memory in a window.
    constexpr std::size_t windowSize = std::size_t{1} << 20;
    if (least > windowSize)
        return {m_bytes.data() + from, size() - from};
    const std::size_t end = std::min(size(), from + least);
    const bool held = from >= m_windowStart && end <= m_windowStart + m_window.size();
    if (!held) {
        const std::string_view bytes =
            m_bytes.piece(from, std::min(size(), from + windowSize), m_window);
        if (bytes.data() != m_window.data()) {
            m_window.clear(); // in place: private memory, or a mapping whose file failed
            return bytes;
        }
        m_windowStart = from;
    }
    const std::size_t at = from - m_windowStart;
    return {m_window.data() + at, m_window.size() - at};
}

std::size_t SparseCaptureText::nextLineEnd(std::size_t from) const
{
    for (std::size_t least = 4096;;) {
        const std::string_view bytes = bytesFrom(from, least);
        const std::size_t i = linebreaks::nextLineEnd(
            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0);
        // A break in the last byte held may be the CR of a CR LF: judged with the byte after it.
        const bool toTheEnd = from + bytes.size() == size();
        if (toTheEnd || i + 1 < bytes.size())
            return from + i;
        least = std::max(2 * least, bytes.size() + 1);
    }
}

std::string_view SparseCaptureText::line(std::size_t index) const
{
    if (index >= lineCount())
        return {};
    KnownLine at = nearestKnownAtOrBefore(index);
    while (at.index < index) {
        at.start = nextLineEnd(at.start) + 1;
        ++at.index;
    }
    const std::size_t lineEnd = nextLineEnd(at.start);
    m_lastRead = at;
    m_afterLastRead = {index + 1, lineEnd + 1}; // so that reading on needs no second search
    const std::string_view bytes =
        bytesFrom(at.start, std::min(size(), lineEnd + 1) - at.start); // held since the search
    std::size_t length = lineEnd - at.start;
    if (lineEnd < size() && bytes[length] == '\n' && length > 0 && bytes[length - 1] == '\r')
        --length; // the CR of a CR LF
    return bytes.substr(0, length);
}

std::vector<std::optional<std::size_t>>
SparseCaptureText::lastLinesHolding(std::span<const std::string_view> texts) const
{
    // A search that finds nothing has read every byte: it counts the line ends on the way, so
    // that a capture without the texts is read once, not once more for its line count.
    std::optional<std::size_t> counted;
    std::vector<std::optional<std::size_t>> found =
        m_bytes.lastOccurrences(texts, m_lineEnds ? nullptr : &counted);
    if (counted)
        m_lineEnds = counted;
    for (std::optional<std::size_t>& at : found) {
        if (!at)
            continue;
        const KnownLine line = lineHolding(*at);
        m_found.push_back(line);
        at = line.index;
    }
    return found;
}

} // namespace corvane
