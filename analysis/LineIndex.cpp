#include "LineIndex.h"

#include "LineBreaks.h"

#include <stdexcept>

namespace corvane {

LineIndex indexLines(const unsigned char* p, std::size_t size)
{
    LineIndex index;
    const std::size_t capacity = linebreaks::countLineBreaks(p, size) + 2;
    index.starts = PageBuffer(capacity * sizeof(std::size_t));
    auto* starts = static_cast<std::size_t*>(index.starts.data());
    starts[0] = 0;
    if (size == 0)
        return index;

    std::size_t lines = 1;
    std::size_t lineStart = 0;
    std::size_t longest = 0;
    linebreaks::forEachLineEnd(p, size, [&](std::size_t i) {
        // The line's length without its break; a CR before this LF is only looked at when
        // the line might be the longest.
        if (i - lineStart > longest) {
            const std::size_t length =
                i - lineStart - (p[i] == '\n' && i > lineStart && p[i - 1] == '\r');
            longest = length > longest ? length : longest;
        }
        if (lines + 1 >= capacity) // the count and the scan disagree: never write past the index
            throw std::logic_error("Line index overflow");
        starts[lines++] = i + 1;
        lineStart = i + 1;
    });
    if (lineStart < size) {
        if (size - lineStart > longest)
            longest = size - lineStart;
        starts[lines] = size; // the last line has no break of its own
    } else {
        --lines; // a break at the very end adds no empty line
    }
    index.lineCount = lines;
    index.longestLine = longest;
    return index;
}

} // namespace corvane
