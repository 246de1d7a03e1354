#pragma once

#include "ViewLines.h"

#include <memory>

namespace corvane {
class GrowingCaptureText;
}

namespace corvane::ui {

// A live session's text as the capture view reads it: one column per byte, shown as
// Windows-1252, as a capture file is. The text grows under it; each call reads the lines as
// they are then (the line still arriving may move, so nothing is kept between calls).
class GrowingLines final : public ViewLines
{
public:
    explicit GrowingLines(std::shared_ptr<const corvane::GrowingCaptureText> text);

    long long lineCount() const override;
    long long lineLength(long long line) const override;
    long long longestLine() const override;
    bool isWordChar(long long line, long long column) const override;

    QString displayText(long long line, long long from, long long to) const override;
    QString text(corvane::CapturePos start, corvane::CapturePos end) const override;
    std::size_t distance(corvane::CapturePos start, corvane::CapturePos end) const override;
    // Line by line: a text with a line break in it is never found.
    std::optional<Match> find(const QString& text, corvane::CapturePos from, bool backward,
                              bool matchCase) const override;

private:
    std::size_t byteOffset(corvane::CapturePos pos) const;

    std::shared_ptr<const corvane::GrowingCaptureText> m_text;
};

} // namespace corvane::ui
