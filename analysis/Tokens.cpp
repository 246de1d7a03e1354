#include "Tokens.h"

#include "CodePage1252.h"
#include "UserFacingError.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace corvane {

namespace {

inline bool isSeparator(char c)
{
    return c == ' ' || c == ',';
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The position just past the quote that closes the one at `open`, or the end of the line.
inline std::size_t pastClosingQuote(std::string_view line, std::size_t open)
{
    const std::size_t close = line.find('"', open + 1);
    return close == std::string_view::npos ? line.size() : close + 1;
}

// from_chars takes a leading '-' but no '+'. A '+' may lead instead of a '-', not before it.
inline std::string_view withoutPlus(std::string_view token)
{
    if (token.size() >= 2 && token[0] == '+' && token[1] != '-')
        return token.substr(1);
    return token;
}

// For a well-formed number that from_chars found out of range: true when it is too small for a
// double (it underflows), false when too large. The decimal exponent of its first significant
// digit tells: below 0 it is tiny, from 0 on it is huge.
bool underflows(std::string_view number)
{
    if (!number.empty() && number.front() == '-')
        number.remove_prefix(1);
    const std::size_t e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos)
        return true; // all zeros: never out of range, but zero is the smallest of all
    long long exponent = first < point ? static_cast<long long>(point - first) - 1
                                       : -static_cast<long long>(first - point);
    if (e != std::string_view::npos) {
        std::string_view digits = number.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            digits.remove_prefix(1);
        long long written = 0;
        for (const char c : digits)
            written = std::min(written * 10 + (c - '0'), 1'000'000'000LL); // far past any double
        exponent += negative ? -written : written;
    }
    return exponent < 0;
}

} // namespace

bool nextToken(std::string_view line, std::size_t& pos, std::string_view& token)
{
    const std::size_t n = line.size();
    std::size_t i = pos;
    while (true) {
        while (i < n && isSeparator(line[i]))
            ++i;
        if (i >= n) {
            pos = n;
            return false;
        }
        const std::size_t start = i;
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                pos = n;
                token = line.substr(i + 1);
                return i + 1 < n;
            }
            if (close + 1 == n || isSeparator(line[close + 1])) {
                i = close + 1;
                if (close > start + 1) {
                    token = line.substr(start + 1, close - start - 1);
                    pos = i;
                    return true;
                }
                continue; // a quoted empty text yields no token
            }
            i = close + 1; // something else follows: a plain token that keeps its quotes
        }
        while (i < n && !isSeparator(line[i]))
            i = line[i] == '"' ? pastClosingQuote(line, i) : i + 1;
        token = line.substr(start, i - start);
        pos = i;
        return true;
    }
}

void splitTokens(std::string_view line, std::vector<std::string_view>& tokens, std::size_t most)
{
    tokens.clear();
    std::size_t pos = 0;
    std::string_view token;
    while (tokens.size() < most && nextToken(line, pos, token))
        tokens.push_back(token);
}

std::string_view stripLeadingBlanks(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && static_cast<unsigned char>(line[i]) <= 32)
        ++i;
    return line.substr(i);
}

std::string shownToken(std::string_view token)
{
    constexpr std::size_t longest = 80;
    if (token.size() <= longest)
        return codepage1252::shownText(token);
    return codepage1252::shownText(token.substr(0, longest)) + "...";
}

std::optional<std::int32_t> integerValue(std::string_view token)
{
    const std::string_view digits = withoutPlus(token);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

std::string notAnIntegerText(std::string_view shown)
{
    std::string text = "'";
    text.append(shown);
    text.append("' is not a valid integer value");
    return text;
}

std::int32_t toInteger(std::string_view token)
{
    const std::optional<std::int32_t> value = integerValue(token);
    if (!value)
        throw UserFacingError(notAnIntegerText(shownToken(token)));
    return *value;
}

double toDecimal(std::string_view token)
{
    const std::string_view number = withoutPlus(token);
    const std::string_view unsigned_ =
        !number.empty() && number.front() == '-' ? number.substr(1) : number;
    double value = 0;
    // Only digits or a point may start the number: from_chars would take "inf" and "nan" too.
    const bool startsWell =
        !unsigned_.empty() && (isDigit(unsigned_.front()) || unsigned_.front() == '.');
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                           std::chars_format::general);
    const bool whole = end == number.data() + number.size();
    // A value too small for a double is a number all the same: it reads as 0. One too large
    // stays an error, as no thickness could be shown for it.
    if (startsWell && whole && ec == std::errc::result_out_of_range && underflows(number))
        return 0.0;
    if (!startsWell || ec != std::errc() || !whole || !std::isfinite(value))
        throw UserFacingError("'" + shownToken(token) + "' is not a valid floating point value");
    return value;
}

} // namespace corvane
