#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace corvane {

// What the reader asks of a capture: its lines by index (without their breaks) and the last
// line holding a text. The window's capture text indexes every line; the report's reads only
// the few lines it is asked for.
class CaptureLines
{
public:
    virtual ~CaptureLines() = default;

    virtual std::size_t lineCount() const = 0;
    bool empty() const { return lineCount() == 0; }

    // The line without its break. Valid as long as the object lives.
    virtual std::string_view line(std::size_t index) const = 0;

    // The index of the last line that contains `text` (case-sensitive), or nothing when no
    // line does. No line holds a line break; every line holds the empty text.
    std::optional<std::size_t> lastLineContaining(std::string_view text) const
    {
        if (empty() || text.find_first_of("\r\n") != std::string_view::npos)
            return std::nullopt;
        if (text.empty())
            return lineCount() - 1;
        return lastLineHolding(text);
    }

protected:
    // The same for a text that is not empty and holds no break, in a capture with lines: every
    // occurrence of such a text in the bytes lies within one line.
    virtual std::optional<std::size_t> lastLineHolding(std::string_view text) const = 0;

    CaptureLines() = default;
    CaptureLines(const CaptureLines&) = default;
    CaptureLines(CaptureLines&&) = default;
    CaptureLines& operator=(const CaptureLines&) = default;
    CaptureLines& operator=(CaptureLines&&) = default;
};

} // namespace corvane
