#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// `text` written `times` times in a row: long runs of breaks or lines for the scans to count.
inline std::string repeated(std::string_view text, std::size_t times)
{
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}
