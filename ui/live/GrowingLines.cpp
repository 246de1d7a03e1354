/*
 * Serves the capture view from a text that is still growing: line sizes, characters to draw,
 * selected text and searches. lineLength() gives 0 for a line out of range, and isWordChar() and
 * displayText() rely on that before they touch a byte. text() and distance() turn positions into
 * offsets in the whole text through byteOffset(), so a selection may span lines. find() goes round
 * the lines from the given position and stops at the first hit.
 */
#include "GrowingLines.h"

#include "CaptureSearch.h"
#include "GrowingCaptureText.h"
#include "Windows1252.h"

#include <algorithm>
#include <string>

namespace corvane::ui {

using corvane::CapturePos;

GrowingLines::GrowingLines(std::shared_ptr<const corvane::GrowingCaptureText> text)
    : m_text(std::move(text))
{
}

long long GrowingLines::lineCount() const
{
    return static_cast<long long>(m_text->lineCount());
}

long long GrowingLines::lineLength(long long line) const
{
    if (line < 0 || line >= lineCount())
        return 0;
    return static_cast<long long>(m_text->line(static_cast<std::size_t>(line)).size());
}

long long GrowingLines::longestLine() const
{
    return static_cast<long long>(m_text->longestLineLength());
}

bool GrowingLines::isWordChar(long long line, long long column) const
{
    if (column < 0 || column >= lineLength(line))
        return false;
    // Unsigned before it indexes the table: where char is signed, byte 0xE9 would index at -23.
    const auto byte = static_cast<unsigned char>(
        m_text->line(static_cast<std::size_t>(line))[static_cast<std::size_t>(column)]);
    return windows1252::wordBytes()[byte];
}

QString GrowingLines::displayText(long long line, long long from, long long to) const
{
    // On a line of 5 bytes, 2 to 9 gives columns 2 to 4. Only the end is clamped, so `from` must
    // not be negative.
    to = std::min(to, lineLength(line));
    if (from >= to)
        return {};
    const std::string_view bytes = m_text->line(static_cast<std::size_t>(line));
    QString out(static_cast<qsizetype>(to - from), Qt::Uninitialized);
    QChar* dst = out.data();
    for (long long i = from; i < to; ++i)
        *dst++ = windows1252::displayChar(static_cast<unsigned char>(bytes[i]));
    return out;
}

// Checks no range: the line must exist and the column must not be negative.
std::size_t GrowingLines::byteOffset(CapturePos pos) const
{
    return m_text->lineStart(static_cast<std::size_t>(pos.line)) +
           static_cast<std::size_t>(pos.column);
}

QString GrowingLines::text(CapturePos start, CapturePos end) const
{
    if (start >= end)
        return {};
    std::string bytes;
    for (const std::string_view run : m_text->pieces(byteOffset(start), byteOffset(end)))
        bytes += run;
    return windows1252::decodeText(bytes);
}

std::size_t GrowingLines::distance(CapturePos start, CapturePos end) const
{
    return start >= end ? 0 : byteOffset(end) - byteOffset(start);
}

std::optional<ViewLines::Match> GrowingLines::find(const QString& text, CapturePos from,
                                                   bool backward, bool matchCase) const
{
    const auto needle = windows1252::encode(text);
    const long long lines = lineCount();
    // Without lines the clamp below would get -1 as its upper bound and the modulo would divide by
    // zero.
    if (!needle || needle->empty() || lines == 0)
        return std::nullopt;
    const corvane::CaptureSearch search(*needle,
                                        matchCase ? nullptr : &windows1252::lowerCaseBytes());
    const auto length = static_cast<long long>(needle->size());
    from.line = std::clamp<long long>(from.line, 0, lines - 1);
    // Every line once, starting with the line of `from`, and that line's other part last.
    for (long long step = 0; step <= lines; ++step) {
        const long long line =
            backward ? ((from.line - step) % lines + lines) % lines : (from.line + step) % lines;
        const std::string_view bytes = m_text->line(static_cast<std::size_t>(line));
        const bool first = step == 0;
        const bool last = step == lines;
        std::size_t found = corvane::CaptureSearch::npos;
        if (!backward) {
            const std::size_t begin = first ? static_cast<std::size_t>(from.column) : 0;
            const std::size_t until =
                last ? static_cast<std::size_t>(from.column) : corvane::CaptureSearch::npos;
            // The column was not clamped with the line, so it may lie past the end of a shorter
            // line; the search then goes on with the next one.
            if (begin <= bytes.size())
                found = search.forward(bytes, begin, until);
        } else {
            // Matches that start before `from` on its line; on the last pass, those after.
            const std::size_t before = first ? static_cast<std::size_t>(from.column) : bytes.size();
            const std::size_t after = last ? static_cast<std::size_t>(from.column) : 0;
            found = search.backward(bytes, before, after);
        }
        if (found != corvane::CaptureSearch::npos) {
            const auto column = static_cast<long long>(found);
            // The last pass is back on the starting line, so its number alone would not show that
            // the search went round.
            const bool wrapped = backward ? (line > from.line || last) : (line < from.line || last);
            return Match{{line, column}, {line, column + length}, wrapped};
        }
    }
    return std::nullopt;
}

} // namespace corvane::ui
