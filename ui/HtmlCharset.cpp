/*
 * Finds the charset label that an HTML text declares near its start, tells whether a label stands
 * for Windows-1252, and turns such bytes into text. The search is a plain scan for "charset", "="
 * and a value, not a parse of the HTML. The functions share no state.
 */
#include "HtmlCharset.h"

#include <array>

namespace {

// 0x80 to 0x9F; every other byte is the Latin-1 character of the same number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

bool isLabelEnd(char c)
{
    return c == '"' || c == '\'' || c == ';' || c == '>' || c == '/' || c == ' ' || c == '\t' ||
           c == '\r' || c == '\n';
}

} // namespace

QByteArray declaredHtmlCharset(QByteArrayView html)
{
    const QByteArray head = html.first(qMin<qsizetype>(html.size(), 1024)).toByteArray().toLower();
    qsizetype at = head.indexOf("charset");
    while (at >= 0) {
        qsizetype pos = at + 7;
        while (pos < head.size() && (head[pos] == ' ' || head[pos] == '\t'))
            ++pos;
        if (pos < head.size() && head[pos] == '=') {
            ++pos;
            while (pos < head.size() && (head[pos] == ' ' || head[pos] == '"' || head[pos] == '\''))
                ++pos;
            qsizetype end = pos;
            while (end < head.size() && !isLabelEnd(head[end]))
                ++end;
            // An empty value, as in charset="">, does not end the search: the next "charset" gets
            // its turn.
            if (end > pos)
                return head.mid(pos, end - pos);
        }
        at = head.indexOf("charset", at + 7);
    }
    return {};
}

bool isWindows1252Label(QByteArrayView label)
{
    // The ASCII and ISO-8859-1 names belong here too: they agree with Windows-1252 outside 0x80 to
    // 0x9F.
    static const char* const labels[] = {
        "windows-1252", "cp1252",   "x-cp1252", "iso-8859-1",     "iso8859-1",       "iso88591",
        "iso_8859-1",   "latin1",   "l1",       "cp819",          "ibm819",          "iso-ir-100",
        "csisolatin1",  "us-ascii", "ascii",    "ansi_x3.4-1968", "iso_8859-1:1987",
    };
    const QByteArray lower = label.toByteArray().toLower();
    for (const char* known : labels) {
        if (lower == known)
            return true;
    }
    return false;
}

QString decodeWindows1252(QByteArrayView bytes)
{
    // One byte becomes exactly one UTF-16 unit, so the loop fills every uninitialized place: 0x80
    // becomes U+20AC, 0xE9 stays U+00E9.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = (byte >= 0x80 && byte <= 0x9F) ? QChar(kHighControls[byte - 0x80]) : QChar(byte);
    }
    return text;
}
