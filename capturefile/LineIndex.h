#pragma once

#include "PageBuffer.h"

#include <cstddef>

namespace corvane {

// Where every line of a capture starts: `lineCount + 1` offsets, the last one the size, so
// that line i runs from starts[i] to starts[i + 1] (its break included). A line ends at CR LF,
// a lone CR or a lone LF; a break at the very end adds no empty line.
struct LineIndex
{
    PageBuffer starts;
    std::size_t lineCount = 0;
    std::size_t longestLine = 0; // in bytes, without the break

    const std::size_t* offsets() const { return static_cast<const std::size_t*>(starts.data()); }
};

// Builds the index from the bytes given in order, a piece at a time, into an index sized by a
// count of the line ends made before (no writes, so about twice as fast as the index). A CR
// ending one piece and an LF starting the next make one break.
class LineIndexBuilder
{
public:
    LineIndexBuilder(std::size_t size, std::size_t lineEnds);

    void add(const unsigned char* piece, std::size_t length);
    LineIndex finish();

private:
    LineIndex m_index;
    std::size_t m_size;
    std::size_t m_capacity;
    std::size_t m_offset = 0; // of the next piece
    std::size_t m_lines = 1;
    std::size_t m_lineStart = 0;
    std::size_t m_longest = 0;
    unsigned char m_lastByte = 0; // of the piece before
};

// Indexes `size` bytes in memory.
LineIndex indexLines(const unsigned char* p, std::size_t size);

} // namespace corvane
