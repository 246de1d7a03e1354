#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane {

// Where the lines of a capture start, kept small: a capture of empty lines has a line for
// every byte or two, so an offset for every line would cost several times the file.
//
// The index marks the start of every 64th line (a group) and, between them, the first line
// start that lies `markSpacing` bytes or more past the mark before it. Any other line is found
// by scanning the bytes from the mark before it, so a lookup reads fewer than `markSpacing`
// bytes, however long the lines are. A mark is 8 bytes and a group 4 more: at most 0.19 bytes
// a line plus 8 bytes per KiB of text (a capture of 66-byte lines: about 0.7 bytes a line).
//
// A line ends at CR LF, a lone CR or a lone LF; a break at the very end adds no empty line.
// The bytes are given in order, a piece at a time (append), and may keep coming: a CR that ends
// one piece and an LF that starts the next make one break. The lookups take the bytes given so
// far as one block (the index keeps none of them).
class LineIndex
{
public:
    static constexpr std::size_t groupLines = 64;
    static constexpr std::size_t markSpacing = 1024;

    LineIndex();

    // Indexes the next `length` bytes of the text.
    void append(const unsigned char* piece, std::size_t length);

    // The bytes indexed so far.
    std::size_t size() const { return m_size; }
    // Lines so far: a last line without a break counts, an empty text has none.
    std::size_t lineCount() const { return m_lineEnds + (m_lineStart < m_size ? 1 : 0); }
    // In bytes, without the break.
    std::size_t longestLine() const { return m_longest; }

    struct Span
    {
        std::size_t start = 0;
        std::size_t end = 0; // where its break begins, or the end of the text
    };

    // Line `line` (below lineCount()) of `text`, the bytes given so far.
    Span line(const unsigned char* text, std::size_t line) const;
    // The line after `line`, which is not the last: found by scanning on from it, so that
    // reading lines in order costs their bytes and no lookup each.
    Span nextLine(const unsigned char* text, Span line) const;

    // The line that holds byte `offset` (below size()): a break belongs to the line it ends.
    std::size_t lineAt(const unsigned char* text, std::size_t offset) const;

    // Memory the index holds, in bytes (its arrays' capacity).
    std::size_t memoryBytes() const;
    // Gives back the room kept for more marks: for an index that will not grow any more.
    void shrinkToFit();

private:
    struct Mark
    {
        std::uint64_t offset : 48; // where the line starts
        std::uint64_t line : 16;   // its place in its group
    };
    static Mark markAt(std::size_t offset, std::size_t line);

    // The mark at or before line `line`, and that mark's line.
    const Mark& markBefore(std::size_t line, std::size_t& markLine) const;
    // The start of line `line` (at most the count of line ends so far).
    std::size_t lineStart(const unsigned char* text, std::size_t line) const;
    void addMark(std::size_t offset, std::size_t line);

    std::vector<Mark> m_marks;
    std::vector<std::uint32_t> m_groups; // the index of each group's first mark
    std::size_t m_size = 0;
    std::size_t m_lineEnds = 0;
    std::size_t m_lineStart = 0; // of the line after the last line end
    std::size_t m_longest = 0;
    unsigned char m_lastByte = 0; // of the piece before
};

} // namespace corvane
