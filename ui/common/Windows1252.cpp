/*
 * Turns 8-bit bytes into Qt text and back. Single-byte lookups, encoding and clipboard decoding
 * read tables built once on first use, while decode() asks the code page directly for each byte.
 * The same tables give searching its lower-case map and word moves their stops, so these work on
 * raw bytes without decoding first.
 */
#include "Windows1252.h"

#include <QHash>

namespace corvane::ui::windows1252 {

namespace {

struct Tables
{
    std::array<QChar, 256> display;
    std::array<QChar, 256> text;
    std::array<unsigned char, 256> lower;
    std::array<bool, 256> word;
    QHash<char16_t, unsigned char> bytes;

    Tables()
    {
        // Fills the reverse map `bytes` for all 256 values; the lower-case pass below depends on
        // it being complete.
        for (int b = 0; b < 256; ++b) {
            const QChar c = character(static_cast<unsigned char>(b));
            bytes.insert(c.unicode(), static_cast<unsigned char>(b));
            // A NUL would end the copied text early where the clipboard keeps C strings.
            text[b] = c == QChar(0) ? QChar(u' ') : c;
            word[b] = isWordChar(c);
            display[b] =
                QChar(corvane::codepage1252::shownCharacter(static_cast<unsigned char>(b)));
        }
        // Needs its own pass: "A" (0x41) looks up the byte of "a" (0x61), which a single pass
        // would not have entered yet. A byte whose lower-case character has no byte maps to
        // itself.
        for (int b = 0; b < 256; ++b) {
            const QChar c = character(static_cast<unsigned char>(b));
            lower[b] = bytes.value(c.toLower().unicode(), static_cast<unsigned char>(b));
        }
    }
};

const Tables& tables()
{
    // Built on the first call. The constructor may call character() and isWordChar(), but nothing
    // that goes through tables(), which would enter this initialisation again.
    static const Tables t;
    return t;
}

} // namespace

QChar character(unsigned char byte)
{
    return QChar(corvane::codepage1252::character(byte));
}

QString decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes)
        *out++ = character(static_cast<unsigned char>(c));
    return text;
}

QChar displayChar(QChar c)
{
    return c == u'\t'                                      ? QChar(u' ')
           : corvane::codepage1252::isControl(c.unicode()) ? placeholder
                                                           : c;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

const std::array<bool, 256>& wordBytes()
{
    return tables().word;
}

QChar displayChar(unsigned char byte)
{
    return tables().display[byte];
}

QChar textChar(unsigned char byte)
{
    return tables().text[byte];
}

const std::array<unsigned char, 256>& lowerCaseBytes()
{
    return tables().lower;
}

std::optional<std::string> encode(const QString& text)
{
    const auto& bytes = tables().bytes;
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        const auto it = bytes.constFind(c.unicode());
        // One character without a byte fails the whole text, so no caller gets a partial result.
        // An empty text gives an empty string, not nullopt.
        if (it == bytes.constEnd())
            return std::nullopt;
        out.push_back(static_cast<char>(*it));
    }
    return out;
}

QString decodeText(std::string_view bytes)
{
    const auto& table = tables().text;
    // No byte gives more than one character, so the input's size is enough; the surplus is cut at
    // the end. "a\r\nb" takes 4 places and keeps 3.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* dst = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p != end) {
        const unsigned char b = *p++;
        if (b == '\r') {
            // The end is tested first, as a CR may be the last byte.
            if (p != end && *p == '\n')
                ++p;
            *dst++ = u'\n';
        } else if (b == '\n') {
            *dst++ = u'\n';
        } else {
            *dst++ = table[b];
        }
    }
    out.truncate(dst - out.constData());
    return out;
}

} // namespace corvane::ui::windows1252
