#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace corvane::bench {

// Writes a synthetic A14 debug-port capture of about `bytes` bytes (CR LF line ends, about
// 67 bytes a line): status chatter with a cassette mapping table about every megabyte,
// "Optical Offset" lines in between, and the last table a few hundred lines before the end.
// The same size always gives the same bytes. The text is handed to `sink` in pieces.
void writeCapture(std::size_t bytes, const std::function<void(std::string_view)>& sink);

// The same capture, whole, in memory.
std::string makeCapture(std::size_t bytes);

} // namespace corvane::bench
