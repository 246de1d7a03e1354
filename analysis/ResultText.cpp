/*
 * Formats integers and thicknesses as text; std::to_chars ignores the locale, so the decimal point
 * stays "." everywhere.
 */
#include "ResultText.h"

#include <charconv>

namespace corvane {

std::string decimalText(std::int32_t value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so result.ptr marks the end.
    return std::string(buffer, result.ptr);
}

std::string thicknessText(double value)
{
    char buffer[400]; // room for the widest double in fixed notation
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

std::string hexWordText(std::int32_t value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const auto word = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
    std::string text = "0x0000";
    // Fills from the right: i = 0 puts the lowest four bits at index 5, i = 3 the highest at index
    // 2.
    for (int i = 0; i < 4; ++i)
        text[static_cast<std::size_t>(5 - i)] = digits[(word >> (4 * i)) & 0xF];
    return text;
}

} // namespace corvane
