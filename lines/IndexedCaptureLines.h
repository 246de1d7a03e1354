#pragma once

#include "CaptureLines.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace corvane {

// A capture held whole with every line indexed: besides the reader's questions, what a view
// of the whole text asks (where a line starts, the line of a byte, the longest line, the bytes
// between two places). A capture file's text and a live session's growing text both offer it,
// so one view source serves both.
class IndexedCaptureLines : public CaptureLines
{
public:
    // The number of bytes.
    virtual std::size_t size() const = 0;
    // Offset of line `index`'s first byte (size() for the line after the last).
    virtual std::size_t lineStart(std::size_t index) const = 0;
    // The index of the line holding byte `offset` (a line break belongs to the line it ends).
    virtual std::size_t lineAt(std::size_t offset) const = 0;
    // Length in bytes of the longest line, without its break.
    virtual std::size_t longestLineLength() const = 0;
    // The bytes [begin, end) in order, as runs of memory that stay valid, their bytes
    // unchanged, as long as the object lives.
    virtual std::vector<std::string_view> pieces(std::size_t begin, std::size_t end) const = 0;
};

} // namespace corvane
