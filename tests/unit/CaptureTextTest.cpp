#include "CaptureText.h"
#include "AnalysisError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using corvane::CaptureText;

namespace {

std::vector<std::string> linesOf(const CaptureText& text)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < text.lineCount(); ++i)
        lines.emplace_back(text.line(i));
    return lines;
}

struct LineCase
{
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

class LineRules : public testing::TestWithParam<LineCase>
{
};

} // namespace

TEST_P(LineRules, SplitsAsCaptured)
{
    const LineCase& c = GetParam();
    const CaptureText text = CaptureText::fromBytes(c.bytes);
    EXPECT_EQ(linesOf(text), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, LineRules,
    testing::Values(LineCase{"empty", "", {}}, LineCase{"one_without_break", "abc", {"abc"}},
                    LineCase{"break_at_end_adds_nothing", "abc\r\n", {"abc"}},
                    LineCase{"crlf", "a\r\nb\r\nc", {"a", "b", "c"}},
                    LineCase{"lone_cr", "a\rb\r", {"a", "b"}},
                    LineCase{"lone_lf", "a\nb\n", {"a", "b"}},
                    LineCase{"mixed", "a\r\r\nb\n\rc", {"a", "", "b", "", "c"}},
                    LineCase{"lf_cr_is_two_breaks", "a\n\rb", {"a", "", "b"}},
                    LineCase{"empty_lines_kept", "\n\n", {"", ""}},
                    LineCase{"only_break", "\r\n", {""}},
                    LineCase{"leading_blanks_kept", "  a\n\tb", {"  a", "\tb"}},
                    LineCase{"nul_is_ordinary",
                             std::string("a\0b\nc\0", 6),
                             {std::string("a\0b", 3), std::string("c\0", 2)}},
                    LineCase{"eight_bit_kept", "\xe9t\xe9\r\n\xa0x", {"\xe9t\xe9", "\xa0x"}},
                    LineCase{"break_on_word_edges",
                             "1234567\n12345678\r\n123456789abcdefg\rz",
                             {"1234567", "12345678", "123456789abcdefg", "z"}}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(CaptureText, LongestLineIgnoresBreaks)
{
    EXPECT_EQ(CaptureText::fromBytes("ab\r\nabcdef\r\nabc").longestLineLength(), 6u);
    EXPECT_EQ(CaptureText::fromBytes("abc").longestLineLength(), 3u);
    EXPECT_EQ(CaptureText::fromBytes("").longestLineLength(), 0u);
}

TEST(CaptureText, ReadsFileWhole)
{
    const CaptureText text = CaptureText::fromFile(CORVANE_FIXTURES "/basic.log");
    ASSERT_EQ(text.lineCount(), 9u);
    EXPECT_EQ(text.line(2), "Optical Offset (to slot 1) 120");
    EXPECT_EQ(text.line(8), "> ");
}

TEST(CaptureText, UnopenableFileSaysSo)
{
    for (const std::string& path :
         {std::string(CORVANE_FIXTURES "/missing.log"), std::string(CORVANE_FIXTURES)}) {
        try {
            CaptureText::fromFile(path);
            FAIL() << "no error for " << path;
        } catch (const corvane::AnalysisError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
        }
    }
}
