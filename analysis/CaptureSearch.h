#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace corvane {

class CaptureText;

// Byte search over a whole capture, fast enough for hundreds of megabytes on the GUI thread
// (Horspool's skip table, no copy of the text). `fold` maps each byte before comparing (a
// lower-case table for a search that ignores case); nullptr compares bytes as they are.
class CaptureSearch
{
public:
    using Fold = std::array<unsigned char, 256>;
    static constexpr std::size_t npos = std::string_view::npos;

    CaptureSearch(std::string_view needle, const Fold* fold);

    // Start of the first match starting in [from, until), or npos.
    std::size_t forward(std::string_view haystack, std::size_t from,
                        std::size_t until = npos) const;
    // Start of the last match starting in [after, before), or npos.
    std::size_t backward(std::string_view haystack, std::size_t before,
                         std::size_t after = 0) const;

    // Searches forward from `from`, then from the start up to `from`; backward from `before`,
    // then from the end down to `before`: each byte is looked at once.
    std::size_t nextWrapped(std::string_view haystack, std::size_t from) const;
    std::size_t previousWrapped(std::string_view haystack, std::size_t before) const;

private:
    unsigned char folded(char c) const { return m_fold[static_cast<unsigned char>(c)]; }

    std::string_view m_needle;
    Fold m_fold;
    std::array<std::size_t, 256> m_skipForward;
    std::array<std::size_t, 256> m_skipBackward;
};

// Line index and column of a byte offset of the capture (a column past a line's end is
// clamped to the end).
struct LinePosition
{
    std::size_t line = 0;
    std::size_t column = 0;
};
LinePosition linePosition(const CaptureText& text, std::size_t offset);
// Offset of a line's first byte.
std::size_t lineStart(const CaptureText& text, std::size_t line);

} // namespace corvane
