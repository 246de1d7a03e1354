#include "GrowingCaptureText.h"
#include "CaptureText.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace corvane;

namespace {

// Texts whose line breaks fall at every kind of place: CR LF, lone CR, lone LF, runs of
// them, a CR at the very end, a long line, NUL bytes.
const std::vector<std::string> shapes = {
    "",
    "one line",
    "a\r\nb\rc\nd",
    "a\r\n",
    "a\r",
    "\r",
    "\n\n\r\r\n\r",
    "x\r\r\n\n\ry\r",
    std::string("nul\0inside\r\nnext", 16),
    "short\r\n" + std::string(100, 'L') + "\r\nafter\r" + std::string(40, 'M'),
};

std::string joined(const std::vector<std::string_view>& pieces)
{
    std::string all;
    for (const std::string_view piece : pieces)
        all += piece;
    return all;
}

// Everything the view and the reader ask of the text, compared with the capture file's
// answers for the same bytes.
void expectSameAsFile(const GrowingCaptureText& growing, std::string_view bytes)
{
    const CaptureText file = CaptureText::fromBytes(bytes);
    ASSERT_EQ(growing.size(), bytes.size());
    ASSERT_EQ(growing.lineCount(), file.lineCount());
    EXPECT_EQ(linesOf(growing), linesOf(file));
    EXPECT_EQ(growing.longestLineLength(), file.longestLineLength());
    for (std::size_t offset = 0; offset < bytes.size(); ++offset)
        ASSERT_EQ(growing.lineAt(offset), file.lineAt(offset)) << "offset " << offset;
    for (std::size_t i = 0; i < file.lineCount(); ++i)
        EXPECT_EQ(growing.lineStart(i), file.line(i).data() - file.bytes().data());
    EXPECT_EQ(joined(growing.pieces(0, bytes.size())), bytes);
    if (bytes.size() > 2) {
        EXPECT_EQ(joined(growing.pieces(1, bytes.size() - 1)), bytes.substr(1, bytes.size() - 2));
    }
    for (const std::string_view text : {"a", "L", "after", "\r", ""})
        EXPECT_EQ(growing.lastLineContaining(text), file.lastLineContaining(text)) << text;
}

// Settled lines are the file's lines of the bytes up to the last settled break.
void expectSettledLines(const GrowingCaptureText& growing)
{
    const std::size_t settled = growing.settledLineCount();
    EXPECT_EQ(growing.lineStart(settled) + growing.openBytes().size(), growing.size());
    EXPECT_EQ(growing.settled().lineCount(), settled);
    for (const std::string_view text : {"a", "M", "y"}) {
        std::optional<std::size_t> last;
        for (std::size_t i = 0; i < settled; ++i) {
            if (growing.line(i).find(text) != std::string_view::npos)
                last = i;
        }
        EXPECT_EQ(growing.settled().lastLineContaining(text), last) << text;
    }
}

} // namespace

TEST(GrowingCaptureText, GivesTheFileLinesWhereverTheBytesAreSplit)
{
    for (const std::string& bytes : shapes) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            // Small blocks, so that lines move to new blocks as they arrive.
            GrowingCaptureText text(16);
            text.append(std::string_view(bytes).substr(0, cut));
            expectSameAsFile(text, std::string_view(bytes).substr(0, cut));
            expectSettledLines(text);
            text.append(std::string_view(bytes).substr(cut));
            expectSameAsFile(text, bytes);
            expectSettledLines(text);

            // A pause between the pieces settles a CR, but changes no line.
            GrowingCaptureText paused(16);
            paused.append(std::string_view(bytes).substr(0, cut));
            paused.settle();
            expectSettledLines(paused);
            paused.append(std::string_view(bytes).substr(cut));
            expectSameAsFile(paused, bytes);
            expectSettledLines(paused);
        }
        GrowingCaptureText byBytes(16);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            byBytes.append(std::string_view(bytes).substr(i, 1));
            expectSameAsFile(byBytes, std::string_view(bytes).substr(0, i + 1));
            expectSettledLines(byBytes);
        }
    }
}

TEST(GrowingCaptureText, ACrReceivedLastEndsItsLineOnlyOnceItsMeaningIsKnown)
{
    struct Case
    {
        std::vector<std::string> pieces;
        bool settle;
        std::string after; // received after the pause
        std::size_t settled;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {{"row\r"}, false, "", 0, {"row"}},
        {{"row\r", "\n"}, false, "", 1, {"row"}},
        {{"row\r", "\nnext"}, false, "", 1, {"row", "next"}},
        {{"row\r", "next"}, false, "", 1, {"row", "next"}},
        {{"row\r"}, true, "", 1, {"row"}},
        {{"row\r"}, true, "\n", 1, {"row"}},
        {{"row\r"}, true, "\nnext\r\n", 2, {"row", "next"}},
        {{"row\r"}, true, "\r", 1, {"row", ""}},
        {{"row\r", "\r"}, false, "", 1, {"row", ""}},
        {{"row\r\r"}, true, "", 2, {"row", ""}},
        {{"row"}, true, "", 0, {"row"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pieces));
        GrowingCaptureText text;
        for (const std::string& piece : c.pieces)
            text.append(piece);
        if (c.settle)
            text.settle();
        text.append(c.after);
        EXPECT_EQ(text.settledLineCount(), c.settled);
        EXPECT_EQ(linesOf(text), c.lines);
    }
}

TEST(GrowingCaptureText, WhatWasHandedOutNeverMovesWhileTheTextGrows)
{
    GrowingCaptureText text(64);
    text.append("first line\r\nsecond, still arriv");
    const std::string_view first = text.line(0);
    const std::string_view open = text.line(1);
    const std::vector<std::string_view> pieces = text.pieces(0, text.size());
    const std::string before = joined(pieces);

    std::mt19937 random(7);
    std::string more;
    for (int i = 0; i < 2000; ++i)
        more += std::string(random() % 90, 'x') + (random() % 3 == 0 ? "\r" : "\r\n");
    for (std::size_t at = 0; at < more.size(); at += 37)
        text.append(std::string_view(more).substr(at, 37));

    EXPECT_EQ(first, "first line");
    EXPECT_EQ(open, "second, still arriv");
    EXPECT_EQ(joined(pieces), before);
    EXPECT_EQ(joined(text.pieces(0, text.size())), "first line\r\nsecond, still arriv" + more);
}

TEST(GrowingCaptureText, ALineLongerThanABlockStaysWhole)
{
    GrowingCaptureText text(16);
    const std::string longLine(5000, 'w');
    for (std::size_t at = 0; at < longLine.size(); at += 3)
        text.append(std::string_view(longLine).substr(at, 3));
    text.append("\r\nend");
    EXPECT_EQ(text.line(0), longLine);
    EXPECT_EQ(text.line(1), "end");
    EXPECT_EQ(joined(text.pieces(0, text.size())), longLine + "\r\nend");
}

// Each block indexes its own lines: the LF of a CR LF that a pause split can arrive as the
// first byte of a new block, and still belongs to the line its CR ended in the block before.
TEST(GrowingCaptureText, ALateLfAtTheStartOfANewBlockJoinsItsCr)
{
    GrowingCaptureText text(16);
    text.append("abcdefghijklmn\r"); // fills the first block to its last byte but one
    text.append("\r");               // the last byte: a CR whose meaning is not yet known
    text.settle();
    text.append("\nnext\r\nlast");
    const std::string bytes = "abcdefghijklmn\r\r\nnext\r\nlast";
    expectSameAsFile(text, bytes);
    expectSettledLines(text);
    EXPECT_EQ(linesOf(text), (std::vector<std::string>{"abcdefghijklmn", "", "next", "last"}));
}

// Random bytes in random pieces with random pauses, in blocks of several sizes: every answer
// is the file's for the same bytes, however the lines fall into blocks.
TEST(GrowingCaptureText, RandomPiecesAndPausesGiveTheFileLines)
{
    std::mt19937 random(21);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const std::size_t length = random() % 200;
        for (std::size_t i = 0; i < length; ++i)
            bytes += "ab\r\n"[random() % 4];
        GrowingCaptureText text(16 + random() % 48);
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t piece = 1 + random() % 20;
            text.append(std::string_view(bytes).substr(at, piece));
            at += piece;
            if (random() % 3 == 0)
                text.settle();
        }
        SCOPED_TRACE(testing::PrintToString(bytes));
        expectSameAsFile(text, bytes);
        expectSettledLines(text);
    }
}
