#pragma once

#include "IndexedCaptureLines.h"
#include "LineIndex.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// A capture that grows while it is read: the bytes a port delivers, kept as they arrive in
// blocks that never move, so that the views handed out (a line, a run of bytes) stay valid as
// long as the object lives, and each append costs what arrived, not the whole text.
//
// Its lines are the lines of the bytes so far by the capture file's rules (a line ends at
// CR LF, a lone CR or a lone LF; a break at the very end adds no empty line), with one rule for
// a text still arriving: a CR that is the last byte received ends its line only once the next
// byte arrives and is not an LF, or settle() is called (the port has been quiet). Until then
// the line is not settled: it may yet end in CR LF. settled() offers only the lines whose break
// is known, which is what the table rules read. An LF that comes after a pause after its CR
// still makes one break with it, so the lines are always the file's lines of the same bytes.
//
// Each block indexes its own settled lines (LineIndex: a mark every 64 lines and every KiB),
// so the lines cost about as little as a capture file's, and a lookup reads less than a KiB.
//
// One thread appends and reads. Another thread may read the byte runs that pieces() handed out.
class GrowingCaptureText final : public IndexedCaptureLines
{
public:
    // Bytes are kept in blocks of at least `blockSize` bytes; a line never spans two blocks
    // (a line still arriving when a block fills is copied to the next one).
    explicit GrowingCaptureText(std::size_t blockSize = std::size_t{1} << 20);
    GrowingCaptureText(const GrowingCaptureText&) = delete;
    GrowingCaptureText& operator=(const GrowingCaptureText&) = delete;

    void append(std::string_view bytes);
    // The port has been quiet: a CR received last ends its line. True when it did.
    bool settle();

    // The number of bytes received.
    std::size_t size() const override { return m_size; }

    // The file's rules on the bytes so far.
    std::size_t lineCount() const override
    {
        return settledLineCount() + (openLength() > 0 ? 1 : 0);
    }
    std::string_view line(std::size_t index) const override;

    // Lines whose break has arrived (and is known not to grow into a CR LF).
    std::size_t settledLineCount() const
    {
        return m_blocks.empty() ? 0 : m_blocks.back().firstLine + m_blocks.back().lines.lineCount();
    }
    // The first `lines` settled lines as a capture of their own: the reader runs on these.
    // Valid while this object lives. Asking about more lines each time costs only the new ones.
    class Prefix final : public CaptureLines
    {
    public:
        Prefix(const GrowingCaptureText& text, std::size_t lines) : m_text(text), m_lines(lines) {}
        std::size_t lineCount() const override { return m_lines; }
        std::string_view line(std::size_t index) const override { return m_text.line(index); }

    private:
        std::vector<std::optional<std::size_t>>
        lastLinesHolding(std::span<const std::string_view> texts) const override;
        const GrowingCaptureText& m_text;
        std::size_t m_lines;
    };
    Prefix settledPrefix(std::size_t lines) const { return {*this, lines}; }
    Prefix settled() const { return settledPrefix(settledLineCount()); }
    // The bytes after the last settled break: a line still arriving, with a CR at its end that
    // may yet be followed by an LF. Empty when the bytes end with a settled break.
    std::string_view openBytes() const { return {m_openData, openLength()}; }
    // True when the last byte is a CR whose line end is not yet known.
    bool pendingCr() const { return m_pendingCr; }

    // Offset of line `index`'s first byte (size() for the line after the last).
    std::size_t lineStart(std::size_t index) const override;
    // The index of the line holding byte `offset` (a break belongs to the line it ends).
    std::size_t lineAt(std::size_t offset) const override;
    // Length in bytes of the longest line so far, without its break.
    std::size_t longestLineLength() const override;

    // The bytes [begin, end) in order, as runs in the blocks. The runs stay valid, and their
    // bytes unchanged, as long as this object lives: a thread of its own may read them while
    // more bytes arrive.
    std::vector<std::string_view> pieces(std::size_t begin, std::size_t end) const override;

    // The bytes the blocks hold room for: the text itself, the room after it in the last
    // block, and the old copies of lines that moved to a new block. Memory beyond this is the
    // lines' index.
    std::size_t blockBytes() const;

private:
    // Bytes in one allocation that never moves: the text from offset `start` on, up to where
    // the next block starts (a block that fills hands the line still arriving to the next one
    // whole; the copy left behind is no longer part of the text). Its settled lines are
    // indexed from `skip` bytes in: an LF whose CR a pause settled in the block before belongs
    // to that CR's line.
    struct Block
    {
        std::unique_ptr<char[]> bytes;
        std::size_t capacity = 0;
        std::size_t used = 0;
        std::size_t start = 0;
        std::size_t skip = 0;
        std::size_t firstLine = 0; // the index of its first settled line
        LineIndex lines;

        const unsigned char* indexed() const
        {
            return reinterpret_cast<const unsigned char*>(bytes.get()) + skip;
        }
        std::string_view view(LineIndex::Span span) const
        {
            return {bytes.get() + skip + span.start, span.end - span.start};
        }
    };
    // The settled line looked up last: the next one is found by scanning on from it, so that
    // reading the lines in order costs their bytes.
    struct Cursor
    {
        std::size_t line = 0;
        std::size_t block = 0;
        LineIndex::Span span;
        bool valid = false;
    };
    // What a search through the settled lines found so far for one text.
    struct Search
    {
        std::string text;
        std::size_t searchedLines = 0;
        std::optional<std::size_t> last;
    };
    // Searches are remembered and carried on as lines settle, so that asking again after more
    // bytes costs only the new lines.
    std::vector<std::optional<std::size_t>>
    lastLinesHolding(std::span<const std::string_view> texts) const override;
    std::optional<std::size_t> lastSettledLineHolding(std::string_view text,
                                                      std::size_t lines) const;
    // The last line of [first, last) that holds `text` (a text with no break), found in the
    // bytes of those lines.
    std::optional<std::size_t> lastLineHolding(std::string_view text, std::size_t first,
                                               std::size_t last) const;

    std::size_t openLength() const { return m_size - m_openStart; }
    // The settled line `index`: its block and where it lies in the block's indexed bytes.
    const Cursor& settledLine(std::size_t index) const;
    // Makes room for `more` bytes after the open line, in a new block if need be.
    void reserve(std::size_t more);
    // The open line up to byte `end` (its break excluded) becomes a settled line; the next one
    // starts at `next`.
    void settleLine(std::size_t end, std::size_t next);
    // Gives the bytes of the lines settled since the last call to their block's index.
    void indexSettled();

    std::size_t m_blockSize;
    std::vector<Block> m_blocks;
    std::size_t m_size = 0;
    std::size_t m_openStart = 0;      // offset of the open line
    const char* m_openData = nullptr; // and its bytes
    bool m_pendingCr = false;
    bool m_settledCr = false; // the last byte is a CR that settle() took as a line end
    std::size_t m_longestSettled = 0;
    mutable Cursor m_cursor;
    mutable std::vector<Search> m_searches; // the few texts searched last
};

} // namespace corvane
