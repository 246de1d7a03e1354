/*
 * Serves painting, copying and searching over two kinds of lines: capture bytes shown as
 * Windows-1252, and a short list of message strings. Both turn a line-and-column place into one
 * linear offset, search or measure on that, and turn a hit back into places. The capture gets its
 * offsets from the shared text's line starts, while messages add up line lengths plus one per line
 * break. Ranges are half open, and an empty or reversed one gives an empty string or a distance of
 * zero.
 */
#include "ViewLines.h"

#include "CaptureSearch.h"
#include "Windows1252.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::ui {

using corvane::CapturePos;

namespace {

using WideSearch = corvane::TextSearch<char16_t>;

// The result borrows the string's buffer, so `text` must outlive it and stay unmodified meanwhile.
std::u16string_view units(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Each UTF-16 unit as a search that ignores case sees it: Qt's case folding.
const WideSearch::Fold& caseFoldedUnits()
{
    // Built on the first search that ignores case and then kept, so the reference and the pointer
    // handed to a search stay valid. Folding goes unit by unit, so surrogate halves stay as they
    // are and letters outside the basic plane match only exactly.
    static const std::unique_ptr<const WideSearch::Fold> fold = [] {
        auto table = std::make_unique<WideSearch::Fold>();
        for (std::size_t u = 0; u < table->size(); ++u)
            (*table)[u] = QChar(static_cast<char16_t>(u)).toCaseFolded().unicode();
        return table;
    }();
    return *fold;
}

} // namespace

// --- the capture ------------------------------------------------------------------------------

CaptureLines::CaptureLines(std::shared_ptr<const corvane::IndexedCaptureLines> text)
    : m_lines(std::move(text), windows1252::wordBytes())
{
}

std::size_t CaptureLines::byteOffset(CapturePos pos) const
{
    return corvane::lineStart(m_lines.text(), static_cast<std::size_t>(pos.line)) +
           static_cast<std::size_t>(pos.column);
}

QString CaptureLines::displayText(long long line, long long from, long long to) const
{
    // Only the right edge is clamped; `from` must not be negative.
    to = std::min(to, lineLength(line));
    if (from >= to)
        return {};
    const std::string_view bytes = m_lines.text().line(static_cast<std::size_t>(line));
    QString out(static_cast<qsizetype>(to - from), Qt::Uninitialized);
    QChar* dst = out.data();
    // The string starts uninitialized, so this loop has to write each of its `to - from`
    // characters. The cast matters where char is signed: byte 0xE9 would otherwise become a
    // negative number.
    for (long long i = from; i < to; ++i)
        *dst++ = windows1252::displayChar(static_cast<unsigned char>(bytes[i]));
    return out;
}

QString CaptureLines::text(CapturePos start, CapturePos end) const
{
    if (start >= end)
        return {};
    const std::vector<std::string_view> pieces =
        m_lines.text().pieces(byteOffset(start), byteOffset(end));
    if (pieces.size() == 1)
        return windows1252::decodeText(pieces.front()); // a file's bytes: no copy
    // Joined before decoding, so that decodeText sees the range as one run wherever the pieces
    // happen to meet.
    std::string bytes;
    for (const std::string_view piece : pieces)
        bytes += piece;
    return windows1252::decodeText(bytes);
}

std::size_t CaptureLines::distance(CapturePos start, CapturePos end) const
{
    return start >= end ? 0 : byteOffset(end) - byteOffset(start);
}

std::optional<ViewLines::Match> CaptureLines::find(const QString& text, CapturePos from,
                                                   bool backward, bool matchCase) const
{
    // Encoding first makes the needle's size a byte count, so `found + needle->size()` below is
    // the offset just past the match.
    const auto needle = windows1252::encode(text);
    if (!needle || needle->empty() || lineCount() == 0) // a character no capture byte shows
        return std::nullopt;
    const corvane::CaptureSearch search(*needle,
                                        matchCase ? nullptr : &windows1252::lowerCaseBytes());
    const corvane::IndexedCaptureLines& capture = m_lines.text();
    auto placeOf = [&](std::size_t offset) {
        const corvane::LinePosition p = corvane::linePosition(capture, offset);
        return CapturePos{static_cast<long long>(p.line), static_cast<long long>(p.column)};
    };
    const std::size_t at = byteOffset(from);
    const std::size_t found = backward ? corvane::previousWrapped(search, capture, at)
                                       : corvane::nextWrapped(search, capture, at);
    if (found == corvane::CaptureSearch::npos)
        return std::nullopt;
    // Going forward from offset 10, a hit at 10 has not wrapped but one at 4 has. Going backward,
    // a match that ends by 10 starts below 10, so a start at 10 or later means the search passed
    // the beginning.
    const bool wrapped = backward ? found >= at : found < at;
    return Match{placeOf(found), placeOf(found + needle->size()), wrapped};
}

// --- message text -----------------------------------------------------------------------------

MessageLines::MessageLines(QStringList lines) : m_lines(std::move(lines))
{
    // Reads the member because `lines` has been moved from. The maximum is taken once, which holds
    // as long as the lines never change after construction.
    for (const QString& line : m_lines)
        m_longest = std::max<long long>(m_longest, line.size());
}

// A line out of range has length 0, which isWordChar, displayText and placeOf rely on instead of
// checking the line themselves.
long long MessageLines::lineLength(long long line) const
{
    return line < 0 || line >= lineCount() ? 0 : m_lines[line].size();
}

bool MessageLines::isWordChar(long long line, long long column) const
{
    return column >= 0 && column < lineLength(line) &&
           windows1252::isWordChar(m_lines[line][column]);
}

QString MessageLines::displayText(long long line, long long from, long long to) const
{
    to = std::min(to, lineLength(line));
    if (from >= to)
        return {};
    QString out = m_lines[line].mid(from, to - from);
    for (QChar& c : out)
        c = windows1252::displayChar(c);
    return out;
}

QString MessageLines::text(CapturePos start, CapturePos end) const
{
    if (start >= end)
        return {};
    QStringList parts;
    // With lines "abc" and "def", the range from (0,1) to (1,2) takes "bc" and "de" and gives
    // "bc\nde".
    for (long long line = start.line; line <= end.line; ++line) {
        const long long from = line == start.line ? start.column : 0;
        const long long to = line == end.line ? end.column : lineLength(line);
        parts << m_lines[line].mid(from, to - from);
    }
    return parts.join(u'\n');
}

// Offsets count the lines joined by "\n".
long long MessageLines::offsetOf(CapturePos pos) const
{
    long long offset = 0;
    for (long long line = 0; line < pos.line; ++line)
        offset += lineLength(line) + 1;
    return offset + pos.column;
}

CapturePos MessageLines::placeOf(long long offset) const
{
    CapturePos pos;
    while (pos.line + 1 < lineCount() && offset > lineLength(pos.line)) {
        offset -= lineLength(pos.line) + 1;
        ++pos.line;
    }
    // An offset beyond the text lands at the end of the last line.
    pos.column = std::clamp<long long>(offset, 0, lineLength(pos.line));
    return pos;
}

std::size_t MessageLines::distance(CapturePos start, CapturePos end) const
{
    return start >= end ? 0 : static_cast<std::size_t>(offsetOf(end) - offsetOf(start));
}

std::optional<ViewLines::Match> MessageLines::find(const QString& text, CapturePos from,
                                                   bool backward, bool matchCase) const
{
    if (text.isEmpty() || lineCount() == 0)
        return std::nullopt;
    // The same search as the capture's, over UTF-16 units: a path outside Windows-1252 keeps
    // every character.
    const QString all = m_lines.join(u'\n');
    // `text` and `all` both live until the function returns, so the borrowed views stay valid
    // throughout the search.
    const WideSearch search(units(text), matchCase ? nullptr : &caseFoldedUnits());
    const std::size_t at = static_cast<std::size_t>(offsetOf(from));
    const std::size_t found =
        backward ? search.previousWrapped(units(all), at) : search.nextWrapped(units(all), at);
    if (found == WideSearch::npos)
        return std::nullopt;
    const bool wrapped = backward ? found >= at : found < at;
    const auto offset = static_cast<long long>(found);
    return Match{placeOf(offset), placeOf(offset + text.size()), wrapped};
}

} // namespace corvane::ui
