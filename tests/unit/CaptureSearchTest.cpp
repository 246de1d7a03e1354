/*
 * Checks substring search over byte strings, UTF-16 strings and capture texts, and the mapping
 * between offsets and lines. Table-driven cases pass through one helper that builds a search from
 * the needle and runs it forward or backward from a given offset. The byte cases are run a second
 * time as UTF-16, while cases that need units above 0xFF have a table of their own. The remaining
 * tests cover wrapping, case folding through a lookup table, and line positions. The last one uses
 * the search over a plain string as the reference for the same search over capture texts.
 */
#include "CaptureSearch.h"
#include "CaptureText.h"
#include "GrowingCaptureText.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

using namespace corvane;

namespace {

// One row of a case table, for either string type. The field order matters, since the rows are
// filled by position.
template <typename Text> struct SearchCase
{
    const char* name;
    Text haystack;
    Text needle;
    bool backward;
    // Inclusive going forward, exclusive going backward: in "aaaa", "aa" is found at 1 both
    // forward from 1 and backward from 2.
    std::size_t from;
    std::size_t found; // CaptureSearch::npos: none
};
using EdgeCase = SearchCase<std::string>;
using WideCase = SearchCase<std::u16string>;

// Gives each case its own name in the test report instead of an index. GoogleTest needs these
// names to be unique within a suite and made of letters, digits and underscores.
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

class SearchEdges : public testing::TestWithParam<EdgeCase>
{
};

constexpr std::size_t none = CaptureSearch::npos;
// Lets the one constant stand for "not found" in the wide cases too.
static_assert(none == TextSearch<char16_t>::npos);

// The same units as wide text: each byte a UTF-16 unit of its value.
std::u16string widened(const std::string& bytes)
{
    std::u16string wide;
    // The step through unsigned char matters where char is signed: byte 0xE9 would otherwise be
    // sign-extended to 0xFFE9 instead of becoming 0x00E9.
    for (const char c : bytes)
        wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    return wide;
}

template <typename Char>
std::size_t searched(const std::basic_string<Char>& haystack, const std::basic_string<Char>& needle,
                     bool backward, std::size_t from)
{
    // With no fold table the comparison is exact, so the case tables depend on upper and lower
    // case.
    const TextSearch<Char> search(needle, nullptr);
    return backward ? search.backward(haystack, from) : search.forward(haystack, from);
}

} // namespace

// Every case holds for the capture's bytes and for wide message text alike.
TEST_P(SearchEdges, FindsTheRightStart)
{
    const EdgeCase& c = GetParam();
    // EXPECT rather than ASSERT, so the wide run still happens when the byte run fails; the label
    // tells which one broke.
    EXPECT_EQ(searched(c.haystack, c.needle, c.backward, c.from), c.found) << "bytes";
    EXPECT_EQ(searched(widened(c.haystack), widened(c.needle), c.backward, c.from), c.found)
        << "wide text";
}

// The NUL case passes explicit lengths, because a std::string built from the bare literal would
// end at the first NUL.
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
    caseName<EdgeCase>);

namespace {

// A fixture is tied to one parameter type, so the UTF-16 rows need a second one.
class WideSearchEdges : public testing::TestWithParam<WideCase>
{
};

} // namespace

// Wide units that share their low byte with the needle's (and so a place in the skip table)
// neither match nor make the search skip a match.
TEST_P(WideSearchEdges, FindsTheRightStart)
{
    const WideCase& c = GetParam();
    EXPECT_EQ(searched(c.haystack, c.needle, c.backward, c.from), c.found);
}

// U+0141 and 'A' (0x41) share the low byte 0x41. In the backward case, the text at 4 differs from
// the needle only in its first unit, U+0141 for 'A', so the search must go on to 0. Offsets count
// UTF-16 units: each emoji takes two, which puts the second one at 4 and out of reach of a
// backward search from 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideSearchEdges,
    testing::Values(
        WideCase{"same_low_byte_is_no_match", u"A\u0141A", u"\u0141A", false, 0, 1},
        WideCase{"same_low_byte_before_a_match", u"\u0141\u0141bA\u0141b", u"A\u0141b", false, 0,
                 3},
        WideCase{"same_low_byte_backward", u"A\u0141bA\u0141\u0141b", u"A\u0141b", true, 7, 0},
        WideCase{"nul_beside_its_namesakes", std::u16string(u"\u0100\u0200\0", 3),
                 std::u16string(1, u'\0'), false, 0, 2},
        WideCase{"path_outside_windows_1252", u"/tmp/\u65e5\u672c/x.log", u"\u65e5\u672c/", false,
                 0, 5},
        WideCase{"surrogate_pair", u"a\U0001F600b\U0001F600", u"\U0001F600", true, 4, 1},
        WideCase{"half_a_surrogate_pair", u"a\U0001F600b", u"\xD83D\xDE01", false, 0, none}),
    caseName<WideCase>);

TEST(CaptureSearch, WrapsAroundAndFoldsCase)
{
    std::array<unsigned char, 256> lower{};
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b)
        lower[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
    const std::string hay = "Slot one, slot two";
    // The needle is upper case and the text is not, so a match requires folding on both sides. The
    // two matches start at 0 and 10.
    const CaptureSearch folded("SLOT", &lower);
    EXPECT_EQ(folded.nextWrapped(hay, 1), 10u);
    EXPECT_EQ(folded.nextWrapped(hay, 11), 0u) << "wraps to the start";
    EXPECT_EQ(folded.previousWrapped(hay, 10), 0u);
    EXPECT_EQ(folded.previousWrapped(hay, 0), 10u) << "wraps to the end";
    const CaptureSearch exact("SLOT", nullptr);
    EXPECT_EQ(exact.nextWrapped(hay, 0), none);
}

TEST(CaptureSearch, WideTextWrapsAroundAndFoldsCase)
{
    auto lower = std::make_unique<TextSearch<char16_t>::Fold>();
    // Maps every unit to itself except A to Z, which move up by 32; the entry for U+0141 is then
    // replaced.
    for (std::size_t u = 0; u < lower->size(); ++u)
        (*lower)[u] = static_cast<char16_t>(u >= 'A' && u <= 'Z' ? u + 32 : u);
    (*lower)[0x141] = 0x142; // Ł to ł
    const std::u16string hay = u"\u0141\u00f3d\u017a, \u0142\u00f3d\u017a";
    // Matching at 6 needs both kinds of entry: U+0141 folds to U+0142, and 'D' to 'd'.
    const TextSearch<char16_t> folded(u"\u0141\u00f3D", lower.get());
    EXPECT_EQ(folded.nextWrapped(hay, 1), 6u);
    EXPECT_EQ(folded.nextWrapped(hay, 7), 0u) << "wraps to the start";
    EXPECT_EQ(folded.previousWrapped(hay, 6), 0u);
    EXPECT_EQ(folded.previousWrapped(hay, 0), 6u) << "wraps to the end";
    const TextSearch<char16_t> exact(u"\u0141\u00f3D", nullptr);
    EXPECT_EQ(exact.nextWrapped(hay, 0), none);
}

TEST(CaptureSearch, LinePositions)
{
    const CaptureText text = CaptureText::fromBytes("ab\r\ncde\nf");
    // Lines and columns count from 0. Both bytes of the "\r\n" at 2 and 3 report column 2, the end
    // of the line's text, and offset 9, one past the last byte, is still a valid place.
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

// A live session's bytes lie in several runs: the wrapped searches over them find what the
// same search finds in the bytes as one run, also a match that spans two runs, from every
// place, forward and backward.
TEST(CaptureSearch, RunsSearchLikeOneRun)
{
    // The fixed seed, used without a library distribution, gives the same bytes on every platform,
    // so a failure can be repeated.
    std::mt19937 random(19);
    std::string bytes;
    // Four letters only, so that short needles occur often and line breaks fall in many places.
    for (int i = 0; i < 300; ++i)
        bytes += "ab\r\n"[random() % 4];
    GrowingCaptureText growing(16); // small blocks: many runs
    // Chunks of 7 do not divide 16 evenly, so appends do not line up with the block size. The last
    // chunk is just 6 bytes, as substr stops at the end.
    for (std::size_t at = 0; at < bytes.size(); at += 7)
        growing.append(std::string_view(bytes).substr(at, 7));
    // Guards the test itself: with only a few runs, the comparisons below would prove little about
    // matches across run borders.
    ASSERT_GT(growing.pieces(0, growing.size()).size(), 5u);
    const CaptureText file = CaptureText::fromBytes(bytes);
    // "zz" cannot occur in these bytes, which covers a search that wraps and still finds nothing.
    for (const std::string needle : {"a", "ab", "b\r\na", "\na", "\r\n\r", "aaaa", "zz"}) {
        const CaptureSearch search(needle, nullptr);
        // Includes the offset just past the last byte, where a forward search has to wrap at once.
        for (std::size_t from = 0; from <= bytes.size(); ++from) {
            // ASSERT ends the test at the first difference, rather than reporting up to 301
            // offsets for each needle.
            ASSERT_EQ(nextWrapped(search, growing, from), search.nextWrapped(bytes, from))
                << testing::PrintToString(needle) << " from " << from;
            ASSERT_EQ(previousWrapped(search, growing, from), search.previousWrapped(bytes, from))
                << testing::PrintToString(needle) << " before " << from;
            ASSERT_EQ(nextWrapped(search, file, from), search.nextWrapped(bytes, from));
            ASSERT_EQ(previousWrapped(search, file, from), search.previousWrapped(bytes, from));
        }
    }
}
