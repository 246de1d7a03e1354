/*
 * Finds where a text last occurs by reading windows from the end backward; the string_view
 * overload calls the other with a reader that cuts each window out of its bytes.
 */
#include "LastOccurrence.h"

namespace corvane {

std::optional<std::size_t> lastOccurrence(std::string_view bytes, std::string_view text)
{
    return lastOccurrence(bytes.size(), text, [bytes](std::size_t begin, std::size_t end) {
        return bytes.substr(begin, end - begin);
    });
}

std::optional<std::size_t> lastOccurrence(std::size_t size, std::string_view text,
                                          const WindowReader& windowBytes)
{
    if (text.empty())
        return size;
    // Windows overlap by one byte less than the text, so none is missed at a window's edge.
    constexpr std::size_t window = std::size_t{1} << 20;
    std::size_t end = size;
    while (end >= text.size()) {
        const std::size_t begin = end > window ? end - window : 0;
        const std::string_view part = windowBytes(begin, end);
        std::size_t last = std::string_view::npos;
        // Stepping on by one byte also finds overlapping occurrences: "aa" in "aaa" gives 1.
        for (std::size_t at = part.find(text); at != std::string_view::npos;
             at = part.find(text, at + 1))
            last = at;
        if (last != std::string_view::npos)
            return begin + last;
        if (begin == 0)
            break;
        // With 2500000 bytes and a text of 4, the first window begins at 1451424 and the next ends
        // at 1451427.
        end = begin + text.size() - 1;
    }
    return std::nullopt;
}

} // namespace corvane
