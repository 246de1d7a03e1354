/*
 * Keeps an anchor and a cursor inside the text of a line source and works out where cursor moves
 * lead. moved() computes a target without changing any state; moveTo() then puts the cursor there,
 * and isVertical() tells whether that move should keep the wanted column. Targets may lie outside
 * the text until clamped() pulls them back.
 */
#include "TextSelection.h"

namespace corvane {

void TextSelection::setSource(const LineSource& lines)
{
    m_lines = &lines;
    m_anchor = m_cursor = {};
    m_wantedColumn = 0;
}

CapturePos TextSelection::clamped(CapturePos pos) const
{
    const long long lines = m_lines->lineCount();
    // Without lines the upper bound below would be -1, under the lower one, which std::clamp does
    // not allow.
    if (lines == 0)
        return {};
    // The line goes first, because the column's limit is the length of the line finally chosen.
    pos.line = std::clamp<long long>(pos.line, 0, lines - 1);
    pos.column = std::clamp<long long>(pos.column, 0, length(pos.line));
    return pos;
}

void TextSelection::select(CapturePos anchor, CapturePos cursor)
{
    m_anchor = clamped(anchor);
    m_cursor = clamped(cursor);
    m_wantedColumn = m_cursor.column;
}

void TextSelection::selectAll()
{
    const long long last = m_lines->lineCount() - 1;
    // In an empty text `last` is -1; select() clamps both ends to {0, 0}.
    select({0, 0}, {last, length(last)});
}

void TextSelection::selectWordAt(CapturePos pos)
{
    pos = clamped(pos);
    select(wordStart(pos), wordEnd(pos));
}

void TextSelection::moveTo(CapturePos pos, bool extend, bool vertical)
{
    m_cursor = clamped(pos);
    if (!extend)
        m_anchor = m_cursor;
    // Going down from column 40 over a line of 10 puts the cursor at 10, but the next line of 60
    // gets it back at 40.
    if (!vertical)
        m_wantedColumn = m_cursor.column;
}

CapturePos TextSelection::wordStart(CapturePos pos) const
{
    // Looks at the character before the place, so a place just after a word still belongs to it.
    while (pos.column > 0 && isWord(pos.line, pos.column - 1))
        --pos.column;
    return pos;
}

CapturePos TextSelection::wordEnd(CapturePos pos) const
{
    const long long end = length(pos.line);
    while (pos.column < end && isWord(pos.line, pos.column))
        ++pos.column;
    return pos;
}

bool TextSelection::isVertical(Move move)
{
    return move == Move::NextLine || move == Move::PreviousLine || move == Move::NextPage ||
           move == Move::PreviousPage;
}

CapturePos TextSelection::moved(Move move, long long page) const
{
    const long long lastLine = std::max<long long>(0, m_lines->lineCount() - 1);
    page = std::max<long long>(1, page);
    CapturePos pos = m_cursor;
    switch (move) {
    case Move::NextChar:
        if (pos.column < length(pos.line))
            ++pos.column;
        else if (pos.line < lastLine)
            pos = {pos.line + 1, 0};
        break;
    case Move::PreviousChar:
        if (pos.column > 0)
            --pos.column;
        else if (pos.line > 0)
            pos = {pos.line - 1, length(pos.line - 1)};
        break;
    case Move::NextWord:
        // To the start of the next word, or to the next line from a line's end.
        if (pos.column >= length(pos.line) && pos.line < lastLine)
            return {pos.line + 1, 0};
        // In "ab, cd" from column 0: the word ends at 2, then the separators are passed up to 4.
        pos = wordEnd(pos);
        while (pos.column < length(pos.line) && !isWord(pos.line, pos.column))
            ++pos.column;
        break;
    case Move::PreviousWord:
        if (pos.column == 0 && pos.line > 0)
            return {pos.line - 1, length(pos.line - 1)};
        // Separators first, then the word: in "ab, cd" column 4 goes back to 2, then to 0.
        while (pos.column > 0 && !isWord(pos.line, pos.column - 1))
            --pos.column;
        pos = wordStart(pos);
        break;
    case Move::NextLine:
        // May name a line past the last one; clamping then keeps the cursor on the last line.
        pos = {pos.line + 1, m_wantedColumn};
        break;
    case Move::PreviousLine:
        pos = {pos.line - 1, m_wantedColumn};
        break;
    case Move::NextPage:
        pos = {pos.line + page, m_wantedColumn};
        break;
    case Move::PreviousPage:
        pos = {pos.line - page, m_wantedColumn};
        break;
    case Move::StartOfLine:
        pos.column = 0;
        break;
    case Move::EndOfLine:
        pos.column = length(pos.line);
        break;
    case Move::StartOfDocument:
        pos = {0, 0};
        break;
    case Move::EndOfDocument:
        pos = {lastLine, length(lastLine)};
        break;
    }
    return pos;
}

} // namespace corvane
