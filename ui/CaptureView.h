#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QStringList>

#include <memory>

namespace corvane {
class CaptureText;
}

// Read-only view of a capture: paints only the visible lines straight from the shared capture
// text, in a fixed-pitch font, without word wrap.
class CaptureView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit CaptureView(QWidget* parent = nullptr);
    ~CaptureView() override;

    // Shows a capture from its first line. The view shares the text; it keeps no copy.
    void setCapture(std::shared_ptr<const corvane::CaptureText> text);
    // Shows a few plain lines instead of a capture (the no-data report).
    void setLines(const QStringList& lines);
    void clear();

    void setTextColor(const QColor& color);
    QColor textColor() const;

    qint64 lineCount() const;
    qint64 topLine() const;
    // Scrolls so that `line` is the top line, as far as the view allows.
    void setTopLine(qint64 line);

    // Shows each scroll bar exactly when it is needed for the current text and size.
    void fitScrollBars();

    // Height of one line in the view's font.
    int lineHeight() const;

private:
    std::shared_ptr<const corvane::CaptureText> m_text;
    QStringList m_lines;
    QColor m_color;
};
