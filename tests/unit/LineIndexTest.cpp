#include "LineIndex.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using corvane::LineIndex;

namespace {

struct Line
{
    std::size_t start = 0;
    std::size_t end = 0; // where its break begins
};

// The lines of `bytes` one byte at a time, as the rules say: a line ends at CR LF, a lone CR
// or a lone LF, and a break at the very end adds no empty line.
std::vector<Line> linesByByte(const std::string& bytes)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.push_back({start, i});
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.push_back({start, bytes.size()});
    return lines;
}

// Lines of every length around the mark spacing, in every kind of break, from a fixed seed.
std::string mixedLines(std::size_t lines, std::uint64_t seed)
{
    static constexpr const char* breaks[] = {"\r\n", "\n", "\r", "\n\r"};
    std::string bytes;
    for (std::size_t i = 0; i < lines; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        const std::size_t kind = (seed >> 60) % 4;
        const std::size_t length = kind == 0   ? 0
                                   : kind == 1 ? (seed >> 40) % 90
                                   : kind == 2 ? LineIndex::markSpacing - 2 + (seed >> 40) % 5
                                               : (seed >> 40) % (3 * LineIndex::markSpacing);
        bytes.append(length, static_cast<char>('a' + i % 26));
        bytes += breaks[(seed >> 50) % 4];
    }
    return bytes;
}

// Checks every line and the line of every byte against the byte-by-byte answer.
void expectSameLines(const LineIndex& index, const std::string& bytes, const std::string& what)
{
    const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::vector<Line> expected = linesByByte(bytes);
    ASSERT_EQ(index.size(), bytes.size()) << what;
    ASSERT_EQ(index.lineCount(), expected.size()) << what;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const LineIndex::Span span = index.line(text, i);
        ASSERT_EQ(span.start, expected[i].start) << what << ", line " << i;
        ASSERT_EQ(span.end, expected[i].end) << what << ", line " << i;
        longest = std::max(longest, expected[i].end - expected[i].start);
    }
    EXPECT_EQ(index.longestLine(), longest) << what;
    // The line of every byte in a short text; in a long one, of the bytes where lines begin
    // and end and of one inside each line.
    const auto lineOf = [&](std::size_t offset) {
        const auto after =
            std::upper_bound(expected.begin(), expected.end(), offset,
                             [](std::size_t o, const Line& line) { return o < line.start; });
        return static_cast<std::size_t>(after - expected.begin()) - 1;
    };
    std::vector<std::size_t> offsets;
    if (bytes.size() <= 20'000) {
        for (std::size_t offset = 0; offset < bytes.size(); ++offset)
            offsets.push_back(offset);
    } else {
        for (const Line& line : expected) {
            for (const std::size_t offset :
                 {line.start, (line.start + line.end) / 2, line.end, line.end + 1}) {
                if (offset < bytes.size())
                    offsets.push_back(offset);
            }
        }
    }
    for (const std::size_t offset : offsets)
        ASSERT_EQ(index.lineAt(text, offset), lineOf(offset)) << what << ", byte " << offset;
}

LineIndex indexOf(const std::string& bytes)
{
    LineIndex index;
    index.append(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return index;
}

} // namespace

TEST(LineIndex, FindsEveryLineAndTheLineOfEveryByte)
{
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"one line without a break", "abc"},
        {"a break at the very end", "abc\r\n"},
        {"only breaks", "\r\n\n\r\r\n\r"},
        {"LF CR is two breaks", "a\n\rb"},
        {"NUL bytes are characters", std::string("a\0b\nc\0", 7)},
        {"empty lines past several groups", repeated("\n", 1000)},
        {"CR LF lines past several groups", repeated("x\r\n", 1000)},
        {"one line far longer than the mark spacing", std::string(10000, 'x') + "\n"},
        {"a long line between short ones", "a\nb\n" + std::string(5000, 'x') + "\r\nc\nd"},
        {"lines of every length and break", mixedLines(3000, 7)},
    };
    for (const auto& c : cases)
        expectSameLines(indexOf(c.bytes), c.bytes, c.name);
}

// A capture that grows (a live session): the index takes the new bytes at its end, and every
// lookup answers for the bytes given so far, also when a CR ends one piece and its LF starts
// the next.
TEST(LineIndex, GrowsAtTheEndPieceByPiece)
{
    const std::string bytes = mixedLines(1500, 11) + "\r";
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{1000}, std::size_t{4099}}) {
        LineIndex index;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            const std::size_t length = std::min(piece, bytes.size() - at);
            index.append(reinterpret_cast<const unsigned char*>(bytes.data()) + at, length);
            // Checked now and then on the way: each check reads every line so far.
            if (at / piece % 997 == 0 || at + length == bytes.size())
                expectSameLines(index, bytes.substr(0, at + length),
                                "pieces of " + std::to_string(piece) + ", at " +
                                    std::to_string(at + length));
        }
    }
    // A break split between two pieces at every place of a short text.
    const std::string small = "ab\r\ncd\r\r\n\nef\n\rg\r";
    for (std::size_t split = 0; split <= small.size(); ++split) {
        LineIndex index;
        index.append(reinterpret_cast<const unsigned char*>(small.data()), split);
        index.append(reinterpret_cast<const unsigned char*>(small.data()) + split,
                     small.size() - split);
        expectSameLines(index, small, "split at " + std::to_string(split));
    }
}

// Memory: at most 2 bytes a line, whatever the lines; a text of empty lines is the worst case
// for an index with an offset for every line (8 bytes a line, several times the file).
TEST(LineIndex, HoldsFewBytesALine)
{
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty LF lines", repeated("\n", 2'000'000)},
        {"empty CR LF lines", repeated("\r\n", 1'000'000)},
        {"capture-like lines of 66 bytes",
         repeated("  1    1   1234   1250   1266   1230   1248   1270   25.0   OK     \r\n",
                  50'000)},
    };
    for (const auto& c : cases) {
        const LineIndex index = indexOf(c.bytes);
        EXPECT_LE(index.memoryBytes(), 2 * index.lineCount()) << c.name;
    }
    // Long lines: a small share of the bytes, however many lines.
    const std::string longLines = repeated(std::string(5000, 'x') + "\n", 400);
    EXPECT_LE(indexOf(longLines).memoryBytes(), longLines.size() / 100);
}
