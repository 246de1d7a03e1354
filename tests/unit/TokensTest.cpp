#include "Tokens.h"
#include "AnalysisError.h"

#include <gtest/gtest.h>

#include <string>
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

std::vector<std::string> split(std::string_view line)
{
    std::vector<std::string_view> views;
    splitTokens(line, views);
    return {views.begin(), views.end()};
}

std::string messageOf(void (*action)(std::string_view), std::string_view token)
{
    try {
        action(token);
    } catch (const AnalysisError& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST_P(Splitting, GivesTokens)
{
    EXPECT_EQ(split(GetParam().line), GetParam().tokens);
}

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
    const std::pair<const char*, std::int32_t> good[] = {{"0", 0},
                                                         {"42", 42},
                                                         {"-42", -42},
                                                         {"+7", 7},
                                                         {"007", 7},
                                                         {"2147483647", 2147483647},
                                                         {"-2147483648", -2147483647 - 1}};
    for (const auto& [text, value] : good)
        EXPECT_EQ(toInteger(text), value) << text;

    for (const char* bad : {"", "-", "+", "1.5", "2O05", "12abc", " 1", "+-1", "--1", "0x1A",
                            "2147483648", "-2147483649", "99999999999999999999"}) {
        EXPECT_EQ(messageOf([](std::string_view t) { toInteger(t); }, bad),
                  std::string("'") + bad + "' is not a valid integer value");
    }
}

TEST(Tokens, DecimalsUseAPointOnEveryLocale)
{
    const std::pair<const char*, double> good[] = {{"25.1", 25.1}, {"-0.5", -0.5}, {"+3", 3.0},
                                                   {".5", 0.5},    {"1e2", 100.0}, {"7.", 7.0}};
    for (const auto& [text, value] : good)
        EXPECT_DOUBLE_EQ(toDecimal(text), value) << text;

    for (const char* bad :
         {"", ".", "25,1", "inf", "nan", "-inf", "1e999", "abc", "1.2.3", "+-1", "0x1p3"}) {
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

TEST(ErrorBoxText, AddsAFullStopAfterCharactersAboveIt)
{
    EXPECT_EQ(errorBoxText("'x' is not a valid integer value"),
              "'x' is not a valid integer value.");
    EXPECT_EQ(errorBoxText("List index out of bounds (3)"), "List index out of bounds (3)");
    EXPECT_EQ(errorBoxText("Done."), "Done.");
    EXPECT_EQ(errorBoxText("path/"), "path/.");     // '/' sorts above '.'
    EXPECT_EQ(errorBoxText("a-"), "a-");            // '-' sorts below '.'
    EXPECT_EQ(errorBoxText("caf\xe9"), "caf\xe9."); // a high byte sorts above too
    EXPECT_EQ(errorBoxText(""), "");
}
