/*
 * Turns capture bytes into Windows-1252 characters, then into what the screen or a message shows.
 * shownText sends each byte but a tab through shownCharacter, which builds on character, and
 * encodes the result as UTF-8.
 */
#include "CodePage1252.h"

namespace corvane::codepage1252 {

namespace {

// 0x80 to 0x9F; the undefined bytes keep their C1 code points.
constexpr char16_t highControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes suffice, as a char16_t ends at 0xFFFF; surrogates are not paired. For example,
// 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char16_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

char16_t character(unsigned char byte)
{
    // Outside 0x80 to 0x9F the byte equals its code point.
    if (byte >= 0x80 && byte < 0xA0)
        return highControls[byte - 0x80];
    return byte;
}

char16_t shownCharacter(unsigned char byte)
{
    const char16_t c = character(byte);
    // Tested before isControl, which would make a tab the placeholder.
    if (c == u'\t')
        return u' ';
    // isControl does not cover 0xAD, so it needs its own case.
    if (c == 0x00AD)
        return u'-';
    return isControl(c) ? placeholder : c;
}

std::string shownText(std::string_view bytes)
{
    std::string out;
    // A lower bound: one byte can grow to three, as the placeholder does.
    out.reserve(bytes.size());
    for (const char b : bytes)
        appendUtf8(out, b == '\t' ? placeholder : shownCharacter(static_cast<unsigned char>(b)));
    return out;
}

} // namespace corvane::codepage1252
