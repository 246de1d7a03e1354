#pragma once

#include "CaptureTextLines.h"
#include "LineSource.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>

namespace corvane::ui {

// What the capture view reads from its lines besides what the cursor rules need: the
// characters to paint, the text to copy and where a text occurs. Read-only.
class ViewLines : public corvane::LineSource
{
public:
    struct Match
    {
        corvane::CapturePos start;
        corvane::CapturePos end;
        bool wrapped = false;
    };

    // Columns [from, to) of a line as drawn: one character a column, controls made harmless.
    virtual QString displayText(long long line, long long from, long long to) const = 0;
    // The text between two places, line breaks as "\n".
    virtual QString text(corvane::CapturePos start, corvane::CapturePos end) const = 0;
    // How many characters lie between two places: the work a copy of them takes.
    virtual std::size_t distance(corvane::CapturePos start, corvane::CapturePos end) const = 0;
    // The next occurrence of `text` at or after `from` (backward: the last one ending at or
    // before it), wrapping around at the end (start); nothing when there is none.
    virtual std::optional<Match> find(const QString& text, corvane::CapturePos from, bool backward,
                                      bool matchCase) const = 0;
};

// The shared capture text, a file's or a live session's as it grows: its bytes as
// Windows-1252, one column per byte. Nothing is kept between calls, so a text that grew is read
// as it is now.
class CaptureLines final : public ViewLines
{
public:
    explicit CaptureLines(std::shared_ptr<const corvane::IndexedCaptureLines> text);

    long long lineCount() const override { return m_lines.lineCount(); }
    long long lineLength(long long line) const override { return m_lines.lineLength(line); }
    long long longestLine() const override { return m_lines.longestLine(); }
    bool isWordChar(long long line, long long column) const override
    {
        return m_lines.isWordChar(line, column);
    }

    QString displayText(long long line, long long from, long long to) const override;
    QString text(corvane::CapturePos start, corvane::CapturePos end) const override;
    std::size_t distance(corvane::CapturePos start, corvane::CapturePos end) const override;
    std::optional<Match> find(const QString& text, corvane::CapturePos from, bool backward,
                              bool matchCase) const override;

private:
    std::size_t byteOffset(corvane::CapturePos pos) const;

    corvane::CaptureTextLines m_lines;
};

// A few lines of message text, such as the no-data report.
class MessageLines final : public ViewLines
{
public:
    explicit MessageLines(QStringList lines = {});

    long long lineCount() const override { return m_lines.size(); }
    long long lineLength(long long line) const override;
    long long longestLine() const override { return m_longest; }
    bool isWordChar(long long line, long long column) const override;

    QString displayText(long long line, long long from, long long to) const override;
    QString text(corvane::CapturePos start, corvane::CapturePos end) const override;
    std::size_t distance(corvane::CapturePos start, corvane::CapturePos end) const override;
    std::optional<Match> find(const QString& text, corvane::CapturePos from, bool backward,
                              bool matchCase) const override;

private:
    long long offsetOf(corvane::CapturePos pos) const;
    corvane::CapturePos placeOf(long long offset) const;

    QStringList m_lines;
    long long m_longest = 0;
};

} // namespace corvane::ui
