#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace corvane {

// Where the last occurrence of `text` in `bytes` begins, or nothing. Searches backward from
// the end a window at a time: the wanted line of a capture is usually near its end.
std::optional<std::size_t> lastOccurrence(std::string_view bytes, std::string_view text);

// The same over `size` bytes handed out a window at a time: `windowBytes(begin, end)` gives the
// bytes [begin, end), valid until its next call.
using WindowReader = std::function<std::string_view(std::size_t begin, std::size_t end)>;
std::optional<std::size_t> lastOccurrence(std::size_t size, std::string_view text,
                                          const WindowReader& windowBytes);

// The last occurrence of each of `texts` (the one at the same place in the answer), in one
// backward pass that ends once every text is found: a capture is read once for all of them.
// The windows run from the end to the start, each one once, and cover every byte when a text
// is not found.
std::vector<std::optional<std::size_t>> lastOccurrences(std::size_t size,
                                                        std::span<const std::string_view> texts,
                                                        const WindowReader& windowBytes);

} // namespace corvane
