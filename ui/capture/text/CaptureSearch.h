#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace corvane {

class IndexedCaptureLines;

// Search over a whole text, fast enough for hundreds of megabytes on the GUI thread
// (Horspool's skip table, no copy of the text). The text is a run of code units: the
// capture's bytes (char), or wide message text (char16_t, UTF-16 units as they are).
// `fold` maps each unit before comparing (a lower-case table for a search that ignores case);
// nullptr compares units as they are. The table must outlive the search.
template <typename Char> class TextSearch
{
    static_assert(std::is_same_v<Char, char> || std::is_same_v<Char, char16_t>);

public:
    using Unit = std::conditional_t<std::is_same_v<Char, char>, unsigned char, char16_t>;
    using Fold = std::array<Unit, std::size_t(1) << (8 * sizeof(Unit))>;
    using View = std::basic_string_view<Char>;
    static constexpr std::size_t npos = View::npos;

    TextSearch(View needle, const Fold* fold);

    // Start of the first match starting in [from, until), or npos.
    std::size_t forward(View haystack, std::size_t from, std::size_t until = npos) const;
    // Start of the last match starting in [after, before), or npos.
    std::size_t backward(View haystack, std::size_t before, std::size_t after = 0) const;

    // Searches forward from `from`, then from the start up to `from`; backward from `before`,
    // then from the end down to `before`: each unit is looked at once.
    std::size_t nextWrapped(View haystack, std::size_t from) const;
    std::size_t previousWrapped(View haystack, std::size_t before) const;

    // The length of the text searched for.
    std::size_t length() const { return m_needle.size(); }

private:
    Unit folded(Char c) const { return (*m_fold)[static_cast<Unit>(c)]; }
    // The skip tables have 256 places: a wide unit shares its place with the others of the
    // same low byte, and the place keeps the smallest skip of them, so no match is skipped.
    static std::size_t place(Unit u) { return u & 0xFFu; }

    View m_needle;
    const Fold* m_fold;
    std::array<std::size_t, 256> m_skipForward;
    std::array<std::size_t, 256> m_skipBackward;
};

// The capture's byte search.
using CaptureSearch = TextSearch<char>;

extern template class TextSearch<char>;
extern template class TextSearch<char16_t>;

// The same wrapped searches through a whole capture, whose bytes may lie in several runs (a
// live session's): a match that spans two runs is found as in one run.
std::size_t nextWrapped(const CaptureSearch& search, const IndexedCaptureLines& text,
                        std::size_t from);
std::size_t previousWrapped(const CaptureSearch& search, const IndexedCaptureLines& text,
                            std::size_t before);

// Line index and column of a byte offset of the capture (a column past a line's end is
// clamped to the end).
struct LinePosition
{
    std::size_t line = 0;
    std::size_t column = 0;
};
LinePosition linePosition(const IndexedCaptureLines& text, std::size_t offset);
// Offset of a line's first byte.
std::size_t lineStart(const IndexedCaptureLines& text, std::size_t line);

} // namespace corvane
