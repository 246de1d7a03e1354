#include "Tokens.h"

#include "AnalysisError.h"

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

} // namespace

void splitTokens(std::string_view line, std::vector<std::string_view>& tokens)
{
    tokens.clear();
    const std::size_t n = line.size();
    std::size_t i = 0;
    while (true) {
        while (i < n && isSeparator(line[i]))
            ++i;
        if (i >= n)
            return;
        const std::size_t start = i;
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) {
                if (i + 1 < n)
                    tokens.push_back(line.substr(i + 1));
                return;
            }
            if (close + 1 == n || isSeparator(line[close + 1])) {
                if (close > i + 1)
                    tokens.push_back(line.substr(i + 1, close - i - 1));
                i = close + 1;
                continue;
            }
            i = close + 1; // something else follows: a plain token that keeps its quotes
        }
        while (i < n && !isSeparator(line[i]))
            i = line[i] == '"' ? pastClosingQuote(line, i) : i + 1;
        tokens.push_back(line.substr(start, i - start));
    }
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
        return std::string(token);
    return std::string(token.substr(0, longest)) + "...";
}

std::int32_t toInteger(std::string_view token)
{
    const std::string_view digits = withoutPlus(token);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        throw AnalysisError("'" + shownToken(token) + "' is not a valid integer value");
    return value;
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
    if (!startsWell || ec != std::errc() || end != number.data() + number.size() ||
        !std::isfinite(value))
        throw AnalysisError("'" + shownToken(token) + "' is not a valid floating point value");
    return value;
}

} // namespace corvane
