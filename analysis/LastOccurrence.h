#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace corvane {

// Where the last occurrence of `text` in `bytes` begins, or nothing. Searches backward from
// the end a window at a time: the wanted line of a capture is usually near its end.
std::optional<std::size_t> lastOccurrence(std::string_view bytes, std::string_view text);

} // namespace corvane
