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

// Indexes `size` bytes: counts the line ends first (no writes, so about twice as fast as the
// index), then writes the offsets into an index of exactly that size.
LineIndex indexLines(const unsigned char* p, std::size_t size);

} // namespace corvane
