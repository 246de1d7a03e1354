#include "LastOccurrence.h"

namespace corvane {

std::optional<std::size_t> lastOccurrence(std::string_view bytes, std::string_view text)
{
    if (text.empty())
        return bytes.size();
    // Windows overlap by one byte less than the text, so none is missed at a window's edge.
    constexpr std::size_t window = std::size_t{1} << 20;
    std::size_t end = bytes.size();
    while (end >= text.size()) {
        const std::size_t begin = end > window ? end - window : 0;
        const std::string_view part = bytes.substr(begin, end - begin);
        std::size_t last = std::string_view::npos;
        for (std::size_t at = part.find(text); at != std::string_view::npos;
             at = part.find(text, at + 1))
            last = at;
        if (last != std::string_view::npos)
            return begin + last;
        if (begin == 0)
            break;
        end = begin + text.size() - 1;
    }
    return std::nullopt;
}

} // namespace corvane
