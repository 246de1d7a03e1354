#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Splits a capture line into tokens. Separators are the space and the comma; a run of them
// counts as one and no token is ever empty. A token that begins with a double quote runs to
// the next quote and loses its quotes when a separator or the end follows; otherwise it goes
// on as a plain token and keeps them. A quote inside a plain token shields separators up to
// the next quote. An opening quote that is never closed makes the rest of the line one token.
// The result replaces the contents of `tokens`, which is reused from line to line.
void splitTokens(std::string_view line, std::vector<std::string_view>& tokens);

// True when `text` occurs in `line`, case-sensitive, at any position.
inline bool contains(std::string_view line, std::string_view text)
{
    return line.find(text) != std::string_view::npos;
}

// The line without its leading bytes of code 32 or less (blanks, tabs, control characters).
// Bytes are compared as unsigned values, so 0xA0 or 0xE9 are kept.
std::string_view stripLeadingBlanks(std::string_view line);

// A token as an error message shows it: as it is, or its first 80 bytes and "..." when longer.
std::string shownToken(std::string_view token);

// Converts a token to a 32-bit signed integer (an optional sign and decimal digits).
// Throws AnalysisError("'<token>' is not a valid integer value"), out-of-range values too.
std::int32_t toInteger(std::string_view token);

// Converts a token to a double with "." as the decimal point, on every system locale.
// Throws AnalysisError("'<token>' is not a valid floating point value").
double toDecimal(std::string_view token);

} // namespace corvane
