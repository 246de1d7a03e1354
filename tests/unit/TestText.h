#pragma once

#include "CaptureLines.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// `text` written `times` times in a row: long runs of breaks or lines for the scans to count.
inline std::string repeated(std::string_view text, std::size_t times)
{
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// Every line of `text`, as copies (a line's view is only valid while its text lives).
inline std::vector<std::string> linesOf(const corvane::CaptureLines& text)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < text.lineCount(); ++i)
        lines.emplace_back(text.line(i));
    return lines;
}

// The index of the last line of `text` containing `part`, one line at a time: the slow, plain
// answer the searches are checked against.
inline std::optional<std::size_t> lastLineByLines(const corvane::CaptureLines& text,
                                                  std::string_view part)
{
    for (std::size_t i = text.lineCount(); i-- > 0;) {
        if (text.line(i).find(part) != std::string_view::npos)
            return i;
    }
    return std::nullopt;
}
