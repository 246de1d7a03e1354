#include "CaptureSearch.h"
#include "CaptureText.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvane;

namespace {

struct EdgeCase
{
    const char* name;
    std::string haystack;
    std::string needle;
    bool backward;
    std::size_t from;
    std::size_t found; // CaptureSearch::npos: none
};

class SearchEdges : public testing::TestWithParam<EdgeCase>
{
};

constexpr std::size_t none = CaptureSearch::npos;

} // namespace

TEST_P(SearchEdges, FindsTheRightStart)
{
    const EdgeCase& c = GetParam();
    const CaptureSearch search(c.needle, nullptr);
    const std::size_t result =
        c.backward ? search.backward(c.haystack, c.from) : search.forward(c.haystack, c.from);
    EXPECT_EQ(result, c.found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchEdges,
    testing::Values(EdgeCase{"at_the_start", "abcabc", "abc", false, 0, 0},
                    EdgeCase{"from_inside_the_first", "abcabc", "abc", false, 1, 3},
                    EdgeCase{"last_possible_start", "xxxxab", "ab", false, 0, 4},
                    EdgeCase{"overlapping_forward", "aaaa", "aa", false, 1, 1},
                    EdgeCase{"overlapping_backward", "aaaa", "aa", true, 2, 1},
                    EdgeCase{"backward_from_the_end", "abcabc", "abc", true, 6, 3},
                    EdgeCase{"backward_before_the_first", "abcabc", "abc", true, 0, none},
                    EdgeCase{"needle_longer_than_the_text", "ab", "abc", false, 0, none},
                    EdgeCase{"repeated_letters_in_the_needle", "abaabababba", "ababb", false, 0, 5},
                    EdgeCase{"repeated_letters_backward", "ababbaabababba", "ababb", true, 14, 8},
                    EdgeCase{"nul_bytes", std::string("a\0b\0c", 5), std::string("\0c", 2), false,
                             0, 3}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

TEST(CaptureSearch, WrapsAroundAndFoldsCase)
{
    std::array<unsigned char, 256> lower{};
    for (int b = 0; b < 256; ++b)
        lower[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
    const std::string hay = "Slot one, slot two";
    const CaptureSearch folded("SLOT", &lower);
    EXPECT_EQ(folded.nextWrapped(hay, 1), 10u);
    EXPECT_EQ(folded.nextWrapped(hay, 11), 0u) << "wraps to the start";
    EXPECT_EQ(folded.previousWrapped(hay, 10), 0u);
    EXPECT_EQ(folded.previousWrapped(hay, 0), 10u) << "wraps to the end";
    const CaptureSearch exact("SLOT", nullptr);
    EXPECT_EQ(exact.nextWrapped(hay, 0), none);
}

TEST(CaptureSearch, LinePositions)
{
    const CaptureText text = CaptureText::fromBytes("ab\r\ncde\nf");
    const std::pair<std::size_t, std::pair<std::size_t, std::size_t>> cases[] = {
        {0, {0, 0}}, {2, {0, 2}}, {3, {0, 2}}, {4, {1, 0}}, {7, {1, 3}}, {8, {2, 0}}, {9, {2, 1}},
    };
    for (const auto& [offset, place] : cases) {
        const LinePosition p = linePosition(text, offset);
        EXPECT_EQ(p.line, place.first) << offset;
        EXPECT_EQ(p.column, place.second) << offset;
    }
    EXPECT_EQ(lineStart(text, 1), 4u);
    EXPECT_EQ(lineStart(text, 2), 8u);
}
