#pragma once

#include <string>
#include <string_view>

// A capture's 8-bit bytes as Windows-1252 characters, and as the capture view shows them.
namespace corvane::codepage1252 {

// Shown in place of a control character (WHITE SQUARE).
inline constexpr char16_t placeholder = 0x25A1;

// The character of a byte. The five bytes Windows-1252 leaves undefined keep their C1 code
// points, as Windows decodes them.
char16_t character(unsigned char byte);

// C0 controls, DEL and the C1 codes.
constexpr bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The character a byte takes on the screen: exactly one column per byte, so a tab is a space
// and the soft hyphen (drawn with no width) a hyphen; other control characters, NUL
// included, are the placeholder.
char16_t shownCharacter(unsigned char byte);

// Bytes as the capture view shows them, one shown character per byte, in UTF-8: for a
// message that carries text from a capture. A tab, too, is the placeholder here: a message
// has no columns to keep, and a tab shown as a space would hide why the token is wrong.
std::string shownText(std::string_view bytes);

} // namespace corvane::codepage1252
