/*
 * Pins down how a capture line is cut into tokens, how tokens become numbers, and how a rejected
 * token is worded for the user. The splitting cases run twice, once through a whole split and once
 * through limited splits and a nextToken walk, so the ways of splitting must agree. Number tests
 * go through messageOf, which turns a thrown UserFacingError into its text. The last tests cover
 * the error type itself and the full stop that errorBoxText adds.
 */
#include "Tokens.h"
#include "UserFacingError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using namespace corvane;

namespace {

struct SplitCase
{
    const char* name;
    std::string line;
    std::vector<std::string> tokens;
};

class Splitting : public testing::TestWithParam<SplitCase>
{
};

// The views point into the line; copying them to strings gives a result that does not depend on
// it.
std::vector<std::string> split(std::string_view line)
{
    std::vector<std::string_view> views;
    splitTokens(line, views);
    return {views.begin(), views.end()};
}

// Takes a plain function pointer, so callers pass captureless lambdas that drop the parsed value.
// A token that is accepted gives "(no error)", which equals none of the expected messages; an
// exception of another type passes through and fails the test.
std::string messageOf(void (*action)(std::string_view), std::string_view token)
{
    try {
        action(token);
    } catch (const UserFacingError& e) {
        return e.message();
    }
    return "(no error)";
}

} // namespace

TEST_P(Splitting, GivesTokens)
{
    EXPECT_EQ(split(GetParam().line), GetParam().tokens);
}

// A quote that opens a token is dropped along with its partner only if a separator or the line's
// end follows the closing one; in "\"a b\"c d" text follows, so the quotes stay. A quote inside a
// token stays too, but still shields separators. With no closing quote, the token runs to the end
// of the line. Runs of separators and empty quotes give no token.
INSTANTIATE_TEST_SUITE_P(
    Rules, Splitting,
    testing::Values(SplitCase{"empty", "", {}}, SplitCase{"only_separators", " ,, , ", {}},
                    SplitCase{"spaces", "1 2  3", {"1", "2", "3"}},
                    SplitCase{"commas_and_spaces_alike", " 1,2 , ,3 ", {"1", "2", "3"}},
                    SplitCase{"tab_is_not_a_separator", "1\t2 3", {"1\t2", "3"}},
                    SplitCase{"quoted_with_separators", "a \"b c,d\" e", {"a", "b c,d", "e"}},
                    SplitCase{"quoted_at_end", "a \"b c\"", {"a", "b c"}},
                    SplitCase{"quoted_then_comma", "\"b c\",d", {"b c", "d"}},
                    SplitCase{"quoted_empty_gives_nothing", "a \"\" b", {"a", "b"}},
                    SplitCase{"quoted_then_text_keeps_quotes", "\"a b\"c d", {"\"a b\"c", "d"}},
                    SplitCase{"inner_quote_shields", "x\"a b\"y z", {"x\"a b\"y", "z"}},
                    SplitCase{"inner_quote_never_closed", "x\"a b", {"x\"a b"}},
                    SplitCase{"opening_quote_never_closed", "a \"b c, d", {"a", "b c, d"}},
                    SplitCase{"lone_quote_at_end", "a \"", {"a"}},
                    SplitCase{"paren_token",
                              "Optical Offset (to slot 1) 120",
                              {"Optical", "Offset", "(to", "slot", "1)", "120"}},
                    SplitCase{"high_bytes_are_not_separators", "\xa0 1\xe9", {"\xa0", "1\xe9"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// Splitting that stops after `most` tokens gives the first `most` tokens of the whole split,
// and walking with nextToken gives the whole split: a row is split no further than needed.
TEST_P(Splitting, StopsAfterTheFirstTokens)
{
    const std::vector<std::string>& all = GetParam().tokens;
    std::vector<std::string_view> views;
    // Runs from 0, which must give nothing, to one more than there are tokens, which must give
    // them all. The same vector is passed each time, so splitTokens has to replace its contents,
    // not add to them.
    for (std::size_t most = 0; most <= all.size() + 1; ++most) {
        splitTokens(GetParam().line, views, most);
        const std::size_t expected = std::min(most, all.size());
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()),
                  std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(expected)))
            << "most " << most;
    }

    std::vector<std::string> walked;
    std::size_t pos = 0;
    std::string_view token;
    // Each call moves pos past the token it gives, so pos must carry over unchanged between calls.
    while (nextToken(GetParam().line, pos, token))
        walked.emplace_back(token);
    EXPECT_EQ(walked, all);
    EXPECT_FALSE(nextToken(GetParam().line, pos, token)) << "stays at the end";
}

TEST(Tokens, StripsOnlyBytesUpToSpace)
{
    EXPECT_EQ(stripLeadingBlanks(" \t\x01\x1f 1 2"), "1 2");
    EXPECT_EQ(stripLeadingBlanks("\xa0 1"), "\xa0 1"); // 0xA0 is above 32 as an unsigned byte
    EXPECT_EQ(stripLeadingBlanks("\xe9"), "\xe9");
    EXPECT_EQ(stripLeadingBlanks("   "), "");
}

TEST(Tokens, Contains)
{
    EXPECT_TRUE(contains("  waf#  slot#", "waf#"));
    EXPECT_FALSE(contains("WAF#", "waf#"));
    EXPECT_TRUE(contains("xOpticalx", "Optical"));
}

TEST(Tokens, Integers)
{
    // The lowest value is written as a subtraction because C++ reads -2147483648 as a minus
    // applied to 2147483648, which does not fit a 32-bit int.
    const std::pair<const char*, std::int32_t> good[] = {{"0", 0},
                                                         {"42", 42},
                                                         {"-42", -42},
                                                         {"+7", 7},
                                                         {"007", 7},
                                                         {"2147483647", 2147483647},
                                                         {"-2147483648", -2147483647 - 1}};
    for (const auto& [text, value] : good)
        EXPECT_EQ(toInteger(text), value) << text;

    // The whole token must be a number with at most one sign; "2O05" holds a letter O. The values
    // one past either end of the 32-bit range are errors, not wrapped or clamped.
    for (const char* bad : {"", "-", "+", "1.5", "2O05", "12abc", " 1", "+-1", "--1", "0x1A",
                            "2147483648", "-2147483649", "99999999999999999999"}) {
        EXPECT_EQ(messageOf([](std::string_view t) { toInteger(t); }, bad),
                  std::string("'") + bad + "' is not a valid integer value");
    }
}

TEST(Tokens, DecimalsUseAPointOnEveryLocale)
{
    const std::pair<const char*, double> good[] = {
        {"25.1", 25.1},
        {"-0.5", -0.5},
        {"+3", 3.0},
        {".5", 0.5},
        {"1e2", 100.0},
        {"7.", 7.0},
        // Too small for a double: read as 0 (the smallest subnormal is about 4.9e-324).
        {"1e-400", 0.0},
        {"-1e-400", 0.0},
        {"+2.5E-330", 0.0},
        {"0.000001e-320", 0.0},
        {"1000e-326", 1e-323},
        {"1e-99999999999999999999", 0.0},
        {"1e-320", 1e-320}};
    for (const auto& [text, value] : good)
        EXPECT_DOUBLE_EQ(toDecimal(text), value) << text;

    // Too large is an error where too small is 0. The value decides, not the exponent alone:
    // "0.001e312" is 1e309, above the largest double of about 1.8e308. Trailing text is refused
    // even after a number that would read as 0, as in "1e-400x".
    for (const char* bad : {"", ".", "25,1", "inf", "nan", "-inf", "1e999", "-1e999", "0.001e312",
                            "1e99999999999999999999", "1e-400x", "abc", "1.2.3", "+-1", "0x1p3"}) {
        EXPECT_EQ(messageOf([](std::string_view t) { toDecimal(t); }, bad),
                  std::string("'") + bad + "' is not a valid floating point value");
    }
}

TEST(Tokens, LongTokensAreCutInMessages)
{
    const std::string eighty(80, 'x');
    EXPECT_EQ(shownToken(eighty), eighty);
    EXPECT_EQ(shownToken(eighty + "y"), eighty + "...");
    EXPECT_EQ(messageOf([](std::string_view t) { toInteger(t); }, std::string(100000, '9')),
              "'" + std::string(80, '9') + "...' is not a valid integer value");
}

// A message shows a token's bytes as the capture view does, in UTF-8: nothing cuts it short at
// a NUL and no control code reaches a terminal or the error box as itself.
TEST(Tokens, MessagesShowControlBytesVisibly)
{
    const std::string square = "\xE2\x96\xA1"; // U+25A1, as the capture view draws them
    // Strings holding a NUL are given their length, since a plain literal would end at the first
    // one. The literal is split after "1\0" because "\02" would be read as a single octal escape.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("\0", 1), square},
        {std::string("1\0"
                     "2\0",
                     4),
         "1" + square + "2" + square},
        {"\x1B[31m", square + "[31m"},
        {"\x7F\x81\x9D", square + square + square}, // DEL and undefined bytes are controls
        {"a\tb", "a" + square + "b"},               // a tab too: as a blank it would hide
        {"\xAD", "-"},                              // the soft hyphen is drawn as a hyphen
        {"caf\xE9 \x80 \x9F", "caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8"}, // Windows-1252
    };
    for (const auto& [token, shown] : cases) {
        EXPECT_EQ(shownToken(token), shown);
        EXPECT_EQ(messageOf([](std::string_view t) { toInteger(t); }, token),
                  "'" + shown + "' is not a valid integer value");
        EXPECT_EQ(messageOf([](std::string_view t) { toDecimal(t); }, token),
                  "'" + shown + "' is not a valid floating point value");
    }
    // The 80-byte limit counts the token's bytes, not the shown ones.
    EXPECT_EQ(shownToken(std::string(100, '\0')), [&] {
        std::string eighty;
        for (int i = 0; i < 80; ++i)
            eighty += square;
        return eighty + "...";
    }());
}

TEST(UserFacingError, KeepsTheWholeMessage)
{
    // The length of 34 includes the embedded NUL, which the message must keep.
    const std::string message("'1\0"
                              "2' is not a valid integer value",
                              34);
    const UserFacingError error(message);
    EXPECT_EQ(error.message(), message);
    EXPECT_EQ(std::string(error.what()), "'1"); // why message() is read, never what()
    const UserFacingError copy = error;
    EXPECT_EQ(copy.message(), message);
}

TEST(ErrorBoxText, AddsAFullStopAfterCharactersAboveIt)
{
    // The last character is compared with '.' (46) as an unsigned byte: 'e' is above it and gets a
    // stop, ')' (41) is below and does not. As a signed char 0xE9 would be negative and get none.
    // Empty text has no last character and stays empty.
    EXPECT_EQ(errorBoxText("'x' is not a valid integer value"),
              "'x' is not a valid integer value.");
    EXPECT_EQ(errorBoxText("List index out of bounds (3)"), "List index out of bounds (3)");
    EXPECT_EQ(errorBoxText("Done."), "Done.");
    EXPECT_EQ(errorBoxText("path/"), "path/.");     // '/' sorts above '.'
    EXPECT_EQ(errorBoxText("a-"), "a-");            // '-' sorts below '.'
    EXPECT_EQ(errorBoxText("caf\xe9"), "caf\xe9."); // a high byte sorts above too
    EXPECT_EQ(errorBoxText(""), "");
}
