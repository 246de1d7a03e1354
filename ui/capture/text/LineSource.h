#pragma once

namespace corvane {

// A place in a text view: line index and column (one column per character). Column lineLength
// is the place after a line's last character.
struct CapturePos
{
    long long line = 0;
    long long column = 0;

    // Spelled out rather than <=>: Qt's moc cannot read <compare>, and view headers include
    // this one.
    friend constexpr bool operator==(const CapturePos&, const CapturePos&) = default;
    friend constexpr bool operator<(const CapturePos& a, const CapturePos& b)
    {
        return a.line < b.line || (a.line == b.line && a.column < b.column);
    }
    friend constexpr bool operator>(const CapturePos& a, const CapturePos& b) { return b < a; }
    friend constexpr bool operator<=(const CapturePos& a, const CapturePos& b) { return !(b < a); }
    friend constexpr bool operator>=(const CapturePos& a, const CapturePos& b) { return !(a < b); }
};

// The lines a text view shows, read-only: what the cursor and the word rules need to know.
// The capture and a few lines of message text both offer it, so one view shows either.
class LineSource
{
public:
    virtual ~LineSource() = default;

    virtual long long lineCount() const = 0;
    // 0 for a line that does not exist.
    virtual long long lineLength(long long line) const = 0;
    virtual long long longestLine() const = 0;
    // True when the character at a column belongs to a word: a letter, a digit or "_".
    // False past the end of the line.
    virtual bool isWordChar(long long line, long long column) const = 0;
};

} // namespace corvane
