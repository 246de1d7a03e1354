#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// Splits a capture line into tokens. Separators are the space and the comma; a run of them
// counts as one and no token is ever empty. A token that begins with a double quote runs to
// the next quote and loses its quotes when a separator or the end follows; otherwise it goes
// on as a plain token and keeps them. A quote inside a plain token shields separators up to
// the next quote. An opening quote that is never closed makes the rest of the line one token.
// The result replaces the contents of `tokens`, which is reused from line to line. Splitting
// stops after `most` tokens: the first ones do not depend on the rest of the line, and a
// caller that needs a few of a long line's tokens need not hold all of them.
void splitTokens(std::string_view line, std::vector<std::string_view>& tokens,
                 std::size_t most = std::numeric_limits<std::size_t>::max());

// The token after position `pos` of `line`, by the rules of splitTokens: sets `token`, moves
// `pos` past it and returns true, or returns false when no token is left.
bool nextToken(std::string_view line, std::size_t& pos, std::string_view& token);

// True when `text` occurs in `line`, case-sensitive, at any position.
inline bool contains(std::string_view line, std::string_view text)
{
    return line.find(text) != std::string_view::npos;
}

// The line without its leading bytes of code 32 or less (blanks, tabs, control characters).
// Bytes are compared as unsigned values, so 0xA0 or 0xE9 are kept.
std::string_view stripLeadingBlanks(std::string_view line);

// A token as an error message shows it: its bytes as the capture view shows them, in UTF-8
// (a NUL or another control byte as a visible square, so the message is never cut short and
// never sends control codes to a terminal), or its first 80 bytes so and "..." when longer.
std::string shownToken(std::string_view token);

// The 32-bit signed integer a token spells (an optional sign and decimal digits), or nothing
// when it spells none or one out of range.
std::optional<std::int32_t> integerValue(std::string_view token);

// "'<shown>' is not a valid integer value", with the text as the user is to read it.
std::string notAnIntegerText(std::string_view shown);

// Converts a capture token to a 32-bit signed integer (integerValue). Throws
// UserFacingError(notAnIntegerText(shownToken(token))) when it is none.
std::int32_t toInteger(std::string_view token);

// Converts a capture token to a double with "." as the decimal point, on every system locale.
// A value too small for a double (1e-400) reads as 0. Throws UserFacingError("'<shownToken>'
// is not a valid floating point value") for any other token, one too large included.
double toDecimal(std::string_view token);

} // namespace corvane
