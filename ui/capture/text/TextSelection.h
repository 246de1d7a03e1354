#pragma once

#include "LineSource.h"

#include <algorithm>

namespace corvane {

// The cursor and the selection of a read-only text view, with the rules for moving by
// character, word, line and page. The selection runs from the anchor to the cursor and is empty
// when they meet. Every place it holds lies inside the text of its line source.
class TextSelection
{
public:
    enum class Move
    {
        NextChar,
        PreviousChar,
        NextWord,
        PreviousWord,
        NextLine,
        PreviousLine,
        NextPage,
        PreviousPage,
        StartOfLine,
        EndOfLine,
        StartOfDocument,
        EndOfDocument,
    };

    explicit TextSelection(const LineSource& lines) : m_lines(&lines) {}

    // Shows another source: the cursor back at the start, nothing selected.
    void setSource(const LineSource& lines);

    CapturePos cursor() const { return m_cursor; }
    CapturePos anchor() const { return m_anchor; }
    CapturePos start() const { return std::min(m_anchor, m_cursor); }
    CapturePos end() const { return std::max(m_anchor, m_cursor); }
    bool hasSelection() const { return m_anchor != m_cursor; }
    // The column up and down moves aim for, kept across shorter lines.
    long long wantedColumn() const { return m_wantedColumn; }

    // The nearest place inside the text.
    CapturePos clamped(CapturePos pos) const;

    void select(CapturePos anchor, CapturePos cursor);
    void selectAll();
    // The word around a place (an empty selection there when it is no word).
    void selectWordAt(CapturePos pos);

    // Puts the cursor at a place; without `extend` the selection collapses onto it. A
    // vertical move keeps the wanted column, any other takes the cursor's.
    void moveTo(CapturePos pos, bool extend, bool vertical = false);
    // Moves the cursor alone (a drag that scrolls): the anchor and the wanted column stay.
    void setCursor(CapturePos pos) { m_cursor = clamped(pos); }

    // Where a move takes the cursor; `page` is the number of lines a page move jumps.
    CapturePos moved(Move move, long long page) const;
    static bool isVertical(Move move);

    CapturePos wordStart(CapturePos pos) const;
    CapturePos wordEnd(CapturePos pos) const;

private:
    long long length(long long line) const { return m_lines->lineLength(line); }
    bool isWord(long long line, long long column) const
    {
        return m_lines->isWordChar(line, column);
    }

    const LineSource* m_lines;
    CapturePos m_anchor;
    CapturePos m_cursor;
    long long m_wantedColumn = 0;
};

} // namespace corvane
