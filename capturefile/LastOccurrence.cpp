/*
 * Finds where each of several texts last begins, reading windows from the end towards the start;
 * both single-text overloads run the same loop, one by wrapping bytes in memory as a window
 * reader, the other by passing a list of one.
 */
#include "LastOccurrence.h"

#include <algorithm>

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
    return lastOccurrences(size, {&text, 1}, windowBytes).front();
}

std::vector<std::optional<std::size_t>> lastOccurrences(std::size_t size,
                                                        std::span<const std::string_view> texts,
                                                        const WindowReader& windowBytes)
{
    std::vector<std::optional<std::size_t>> found(texts.size());
    std::size_t missing = 0;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty()) {
            // An empty text matches at the very end and is not missing, so empty texts alone read
            // no window.
            found[i] = size;
        } else {
            ++missing;
            longest = std::max(longest, texts[i].size());
        }
    }
    // Windows overlap by one byte less than the longest text, so none is missed at a window's
    // edge; each window is at least twice that, so that the search moves on.
    const std::size_t window = std::max(std::size_t{1} << 20, 2 * longest);
    std::size_t end = size;
    while (missing > 0) {
        const std::size_t begin = end > window ? end - window : 0;
        const std::string_view part = windowBytes(begin, end);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (found[i])
                continue;
            std::size_t last = std::string_view::npos;
            // Stepping one byte lets matches overlap: "aa" in "aaa" gives 1, not 0.
            for (std::size_t at = part.find(texts[i]); at != std::string_view::npos;
                 at = part.find(texts[i], at + 1))
                last = at;
            if (last != std::string_view::npos) {
                found[i] = begin + last;
                --missing;
            }
        }
        if (begin == 0)
            break;
        // With longest 5 and begin 1000 the next window ends at 1004, so a text filling 999 to
        // 1003 is seen whole. A missing text is never empty, so longest is at least 1.
        end = begin + longest - 1;
    }
    return found;
}

} // namespace corvane
