#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace corvane {

// What the reader asks of a capture: its lines by index (without their breaks) and the last
// line holding a text. The window's capture text indexes every line; the report's reads only
// the few lines it is asked for.
class CaptureLines
{
public:
    virtual ~CaptureLines() = default;

    virtual std::size_t lineCount() const = 0;
    // Every byte belongs to a line: only a capture without bytes has none.
    virtual bool empty() const { return lineCount() == 0; }

    // The line without its break. Valid as long as the object lives.
    virtual std::string_view line(std::size_t index) const = 0;

    // The index of the last line that contains `text` (case-sensitive), or nothing when no
    // line does. No line holds a line break; every line holds the empty text.
    std::optional<std::size_t> lastLineContaining(std::string_view text) const;

    // The same for each of `texts` (the answer for each at its place), found in one search
    // through the capture, so that texts that are not there cost one pass, not one each.
    std::vector<std::optional<std::size_t>>
    lastLinesContaining(std::span<const std::string_view> texts) const;

protected:
    // The same for texts that are not empty and hold no break, in a capture with lines: every
    // occurrence of such a text in the bytes lies within one line.
    virtual std::vector<std::optional<std::size_t>>
    lastLinesHolding(std::span<const std::string_view> texts) const = 0;

    CaptureLines() = default;
    CaptureLines(const CaptureLines&) = default;
    CaptureLines(CaptureLines&&) = default;
    CaptureLines& operator=(const CaptureLines&) = default;
    CaptureLines& operator=(CaptureLines&&) = default;
};

} // namespace corvane
