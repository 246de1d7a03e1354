/*
 * Checks how TextSelection moves a cursor, selects and clamps, over short in-memory captures. Text
 * turns a byte string into the CaptureTextLines a selection is built on, with its own table of
 * word bytes. In the table-driven cases moved() works out a target from the current cursor and
 * moveTo() then goes there, so each step starts where the last one ended. The other tests also set
 * selections directly and read back the resulting places, which count lines and columns from 0.
 */
#include "TextSelection.h"
#include "CaptureText.h"
#include "CaptureTextLines.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

using namespace corvane;
using Move = TextSelection::Move;

namespace {

// Lines of a capture, with ASCII letters, digits and "_" as word characters.
struct Text
{
    explicit Text(const std::string& bytes)
        : lines(std::make_shared<const CaptureText>(CaptureText::fromBytes(bytes)), asciiWords())
    {
    }

    static CaptureTextLines::WordBytes asciiWords()
    {
        // Value-initialized, so a byte the loop does not reach, 128 or above, stays a non-word
        // character.
        CaptureTextLines::WordBytes table{};
        for (int b = 0; b < 128; ++b)
            table[b] = std::isalnum(b) || b == '_';
        return table;
    }

    CaptureTextLines lines;
};

// Three lines: a long one, a short one, an empty one, and a last one.
const std::string sample = "alpha beta_2, gamma\nab\n\n(x) end";

struct MoveCase
{
    // Also ends the generated test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    CapturePos from;
    std::vector<Move> moves;
    CapturePos to;
};

class Moves : public testing::TestWithParam<MoveCase>
{
};

} // namespace

TEST_P(Moves, LandWhereTheKeysSay)
{
    const Text text(sample);
    TextSelection selection(text.lines);
    selection.moveTo(GetParam().from, false);
    for (const Move move : GetParam().moves)
        selection.moveTo(selection.moved(move, 2), false, TextSelection::isVertical(move));
    EXPECT_EQ(selection.cursor(), GetParam().to);
    EXPECT_FALSE(selection.hasSelection());
}

// The sample's lines are 19, 2, 0 and 7 long, and a column may equal the length, the place after
// the last character. A wanted column of 10 is clamped anew on each line:
// down_keeps_the_wanted_column passes {1, 2} and {2, 0} before it reaches {3, 7}.
INSTANTIATE_TEST_SUITE_P(
    Cases, Moves,
    testing::Values(
        MoveCase{"right_at_line_end_wraps", {0, 19}, {Move::NextChar}, {1, 0}},
        MoveCase{"left_at_line_start_wraps", {1, 0}, {Move::PreviousChar}, {0, 19}},
        MoveCase{"right_at_document_end_stays", {3, 7}, {Move::NextChar}, {3, 7}},
        MoveCase{"left_at_document_start_stays", {0, 0}, {Move::PreviousChar}, {0, 0}},
        MoveCase{"word_right_skips_punctuation", {0, 6}, {Move::NextWord}, {0, 14}},
        MoveCase{"word_right_underscore_joins", {0, 0}, {Move::NextWord, Move::NextWord}, {0, 14}},
        MoveCase{"word_right_at_line_end", {0, 19}, {Move::NextWord}, {1, 0}},
        MoveCase{"word_left_to_word_start", {0, 16}, {Move::PreviousWord}, {0, 14}},
        MoveCase{"word_left_at_line_start", {1, 0}, {Move::PreviousWord}, {0, 19}},
        MoveCase{"down_keeps_the_wanted_column",
                 {0, 10},
                 {Move::NextLine, Move::NextLine, Move::NextLine},
                 {3, 7}},
        MoveCase{"down_then_up_returns", {0, 10}, {Move::NextLine, Move::PreviousLine}, {0, 10}},
        MoveCase{"page_down_clamps", {0, 3}, {Move::NextPage, Move::NextPage}, {3, 3}},
        MoveCase{"page_up", {3, 2}, {Move::PreviousPage}, {1, 2}},
        MoveCase{"home_end", {0, 4}, {Move::EndOfLine}, {0, 19}},
        MoveCase{"document_end_and_start", {1, 1}, {Move::EndOfDocument}, {3, 7}},
        MoveCase{"document_start", {2, 0}, {Move::StartOfLine, Move::StartOfDocument}, {0, 0}}),
    [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

TEST(TextSelection, ExtendsFromTheAnchorAndClampsToTheText)
{
    const Text text(sample);
    TextSelection selection(text.lines);
    selection.moveTo({0, 6}, false);
    selection.moveTo(selection.moved(Move::NextLine, 1), true, true);
    EXPECT_EQ(selection.anchor(), (CapturePos{0, 6}));
    EXPECT_EQ(selection.cursor(), (CapturePos{1, 2})) << "clamped to the short line";
    EXPECT_EQ(selection.wantedColumn(), 6);
    EXPECT_EQ(selection.start(), (CapturePos{0, 6}));
    EXPECT_EQ(selection.end(), (CapturePos{1, 2}));

    // Both places lie outside the text and are clamped to its last and first place. The anchor now
    // comes after the cursor, so start() has to order the two.
    selection.select({9, 99}, {-3, -1});
    EXPECT_EQ(selection.anchor(), (CapturePos{3, 7}));
    EXPECT_EQ(selection.cursor(), (CapturePos{0, 0}));
    EXPECT_EQ(selection.start(), (CapturePos{0, 0}));

    selection.selectAll();
    EXPECT_EQ(selection.start(), (CapturePos{0, 0}));
    EXPECT_EQ(selection.end(), (CapturePos{3, 7}));
}

TEST(TextSelection, WordAtAPlace)
{
    const Text text(sample);
    TextSelection selection(text.lines);
    // Each case is a place, then the expected start and end. The end is one past the word:
    // "beta_2" fills columns 6 to 11 and gives 6 and 12.
    const std::pair<CapturePos, std::pair<CapturePos, CapturePos>> cases[] = {
        {{0, 8}, {{0, 6}, {0, 12}}},   // inside "beta_2"
        {{0, 12}, {{0, 6}, {0, 12}}},  // just after it
        {{0, 13}, {{0, 13}, {0, 13}}}, // between "," and " ": no word
        {{3, 1}, {{3, 1}, {3, 2}}},    // "x" in brackets
        {{2, 0}, {{2, 0}, {2, 0}}},    // an empty line
    };
    for (const auto& [at, word] : cases) {
        selection.selectWordAt(at);
        EXPECT_EQ(selection.start(), word.first) << at.line << ":" << at.column;
        EXPECT_EQ(selection.end(), word.second) << at.line << ":" << at.column;
    }
}

TEST(TextSelection, EmptyTextHasOnePlace)
{
    const Text text("");
    TextSelection selection(text.lines);
    for (const Move move : {Move::NextChar, Move::PreviousWord, Move::NextPage, Move::EndOfDocument,
                            Move::PreviousLine}) {
        // Even when extending, the anchor and cursor cannot part, as {0, 0} is the only place.
        selection.moveTo(selection.moved(move, 5), true, TextSelection::isVertical(move));
        EXPECT_EQ(selection.cursor(), CapturePos{});
    }
    selection.selectAll();
    EXPECT_FALSE(selection.hasSelection());
}

TEST(TextSelection, ANewSourceStartsAtTheTop)
{
    const Text first(sample);
    const Text second("x");
    TextSelection selection(first.lines);
    selection.select({0, 1}, {3, 2});
    selection.setSource(second.lines);
    EXPECT_EQ(selection.cursor(), CapturePos{});
    EXPECT_FALSE(selection.hasSelection());
    EXPECT_EQ(selection.wantedColumn(), 0);
}
