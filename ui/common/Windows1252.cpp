#include "Windows1252.h"

#include <QHash>

namespace windows1252 {

namespace {

// 0x80 to 0x9F; the undefined bytes keep their C1 code points, as Windows decodes them.
constexpr char16_t highControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

struct Tables
{
    std::array<QChar, 256> display;
    std::array<QChar, 256> text;
    std::array<unsigned char, 256> lower;
    std::array<bool, 256> word;
    QHash<char16_t, unsigned char> bytes;

    Tables()
    {
        for (int b = 0; b < 256; ++b) {
            const QChar c = character(static_cast<unsigned char>(b));
            bytes.insert(c.unicode(), static_cast<unsigned char>(b));
            text[b] = isControl(c) && c != u'\t' ? placeholder : c;
            word[b] = isWordChar(text[b]);
            display[b] = c == u'\t' ? QChar(u' ') : c == QChar(0x00AD) ? QChar(u'-') : text[b];
        }
        for (int b = 0; b < 256; ++b) {
            const QChar c = character(static_cast<unsigned char>(b));
            lower[b] = bytes.value(c.toLower().unicode(), static_cast<unsigned char>(b));
        }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

} // namespace

QChar character(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(highControls[byte - 0x80]);
    return QChar(byte);
}

QString decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes)
        *out++ = character(static_cast<unsigned char>(c));
    return text;
}

QChar displayChar(unsigned char byte)
{
    return tables().display[byte];
}

QChar displayChar(QChar c)
{
    return c == u'\t' ? QChar(u' ') : isControl(c) ? placeholder : c;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

const std::array<bool, 256>& wordBytes()
{
    return tables().word;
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
        if (it == bytes.constEnd())
            return std::nullopt;
        out.push_back(static_cast<char>(*it));
    }
    return out;
}

QString decodeText(std::string_view bytes)
{
    const auto& table = tables().text;
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* dst = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p != end) {
        const unsigned char b = *p++;
        if (b == '\r') {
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

} // namespace windows1252
