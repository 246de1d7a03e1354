#pragma once

#include "CodePage1252.h"

#include <QByteArrayView>
#include <QChar>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The capture's 8-bit bytes as Windows-1252 text. Control characters (C0, DEL and the C1
// codes, which is where the five bytes Windows-1252 leaves undefined decode to) never reach
// the screen as themselves: they show as a visible placeholder. Copied text keeps them.
namespace corvane::ui::windows1252 {

// Shown in place of a control character.
inline constexpr QChar placeholder{corvane::codepage1252::placeholder};

// The Windows-1252 character of a byte, control characters included.
QChar character(unsigned char byte);

// The text of Windows-1252 bytes, each byte its character: the five bytes the code page
// leaves unassigned map to the C1 controls of the same number.
QString decode(QByteArrayView bytes);

// The character one byte takes on the screen: exactly one column per byte, so a tab is a
// space and the soft hyphen (drawn with no width by the text engine) a hyphen.
QChar displayChar(unsigned char byte);

// The character one byte gives in copied text: its Windows-1252 character, control characters
// included (a tab stays a tab), except NUL, which becomes a space: many programs take
// clipboard text only up to a NUL, and the space keeps the columns as the view shows them.
QChar textChar(unsigned char byte);

// A character of message text shown like a capture byte, one column each: a tab as a space,
// other control characters as the placeholder.
QChar displayChar(QChar c);

// The bytes whose character belongs to a word (a letter, a digit or "_"): where double-click
// and the word moves stop.
const std::array<bool, 256>& wordBytes();

// True for a character that belongs to a word.
bool isWordChar(QChar c);

// Maps each byte to the byte of its lower-case character (itself when it has none), for
// searching without regard to case.
const std::array<unsigned char, 256>& lowerCaseBytes();

// The bytes of a text, or nothing when a character has no Windows-1252 byte.
std::optional<std::string> encode(const QString& text);

// Decodes bytes for the clipboard: textChar for each byte, every line break (CR LF, CR, LF)
// as one "\n".
QString decodeText(std::string_view bytes);

} // namespace corvane::ui::windows1252
