#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// Plain signed decimal: "-" for negatives, no grouping, no leading zeros or blanks.
std::string decimalText(std::int32_t value);

// "0x" and the low 16 bits as four upper-case hex digits: 26 -> "0x001A", -1 -> "0xFFFF".
std::string hexWordText(std::int32_t value);

// A thickness as the grid shows it: one decimal, "." as the point, never cut short.
std::string thicknessText(double value);

// Two's-complement 32-bit arithmetic without signed-overflow undefined behaviour.
inline std::int32_t wrapAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t wrapSub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

} // namespace corvane
