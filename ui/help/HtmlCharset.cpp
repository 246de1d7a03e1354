/*
 * Finds the charset label in the head of an HTML document by plain text search, without parsing
 * tags, and tests a label against a fixed list.
 */
#include "HtmlCharset.h"

namespace corvane::ui {

namespace {

bool isLabelEnd(char c)
{
    return c == '"' || c == '\'' || c == ';' || c == '>' || c == '/' || c == ' ' || c == '\t' ||
           c == '\r' || c == '\n';
}

} // namespace

QByteArray declaredHtmlCharset(QByteArrayView html)
{
    const QByteArray head = html.first(qMin<qsizetype>(html.size(), 1024)).toByteArray().toLower();
    // A "charset" without "=" and a value is passed over and the search goes on, so the bare word
    // in a title does no harm. From charset = "UTF-8" the blanks and the quote are skipped and
    // utf-8 is returned.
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
            if (end > pos)
                return head.mid(pos, end - pos);
        }
        at = head.indexOf("charset", at + 7);
    }
    return {};
}

bool isWindows1252Label(QByteArrayView label)
{
    static const char* const labels[] = {
        "windows-1252", "cp1252",   "x-cp1252", "iso-8859-1",     "iso8859-1",       "iso88591",
        "iso_8859-1",   "latin1",   "l1",       "cp819",          "ibm819",          "iso-ir-100",
        "csisolatin1",  "us-ascii", "ascii",    "ansi_x3.4-1968", "iso_8859-1:1987",
    };
    // The list is lower case, so the label is lowered first; the whole label must match.
    const QByteArray lower = label.toByteArray().toLower();
    for (const char* known : labels) {
        if (lower == known)
            return true;
    }
    return false;
}

} // namespace corvane::ui
