#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <compare>
#include <memory>
#include <optional>

namespace corvane {
class CaptureText;
}
class CaptureFindBar;

// A place in the view's text: line index and column (one column per byte of the capture).
// Column lineLength is the place after the last character.
struct CapturePos
{
    qint64 line = 0;
    qint64 column = 0;
    auto operator<=>(const CapturePos&) const = default;
};

// Read-only view of a capture: paints only the visible lines straight from the shared capture
// text, in a fixed-pitch font, without word wrap; bytes shown as Windows-1252. One vertical
// scroll unit is a line, one horizontal unit a character column. Selection with mouse and
// keyboard, copy, and a find bar (Ctrl+F) that searches the bytes directly.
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
    // First visible character column.
    qint64 leftColumn() const;

    // Shows each scroll bar exactly when it is needed for the current text and size: the
    // vertical one when the lines are taller than the client area, the horizontal one when
    // the mapping header as the A14 prints it or the longest line is wider.
    void fitScrollBars();

    // Height of one line in the view's font (the height of "Wg").
    int lineHeight() const;
    // Advance of one character column.
    qreal columnWidth() const;

    // The selection runs from the anchor to the cursor; it is empty when they meet.
    CapturePos cursorPosition() const { return m_cursor; }
    CapturePos selectionStart() const { return std::min(m_anchor, m_cursor); }
    CapturePos selectionEnd() const { return std::max(m_anchor, m_cursor); }
    bool hasSelection() const { return m_anchor != m_cursor; }
    void select(CapturePos anchor, CapturePos cursor);
    void selectAll();
    // The selection as text: Windows-1252 characters, lines joined by "\n".
    QString selectedText() const;
    // Puts the selected text on the clipboard.
    void copy() const;

    // Selects the next (or previous) occurrence of `text` after (before) the selection,
    // wrapping around at the end (start). Returns false, changing nothing, when there is
    // none.
    bool find(const QString& text, bool backward = false, bool matchCase = true);
    // Shows the find bar and puts the focus into it.
    void showFindBar();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Match
    {
        CapturePos start;
        CapturePos end;
        bool wrapped = false;
    };

    qint64 lineLength(qint64 line) const;
    qint64 longestLine() const;
    QString displayText(qint64 line, qint64 from, qint64 to) const;
    QChar textCharAt(qint64 line, qint64 column) const;
    std::size_t byteOffset(CapturePos pos) const;

    void updateMetrics();
    QSize clientSize(bool horizontalBar, bool verticalBar) const;
    QSize clientSize() const;
    void updateScrollRanges();
    void placeFindBar();
    qint64 visibleLines() const;
    qint64 visibleColumns() const;
    void ensureVisible(CapturePos pos, bool centre = false);

    CapturePos clamped(CapturePos pos) const;
    CapturePos positionAt(QPoint point) const;
    void moveCursor(CapturePos pos, bool extend);
    CapturePos moved(const QKeyEvent* event, bool& handled) const;
    CapturePos wordStart(CapturePos pos) const;
    CapturePos wordEnd(CapturePos pos) const;
    void dragScroll();

    void hideFindBar();
    void findFromBar(bool backward);
    std::optional<Match> search(const QString& text, bool backward, bool matchCase) const;
    void showMatch(const Match& match);
    std::optional<Match> findInCapture(const QString& text, bool backward, bool matchCase) const;
    std::optional<Match> findInLines(const QString& text, bool backward, bool matchCase) const;

    std::shared_ptr<const corvane::CaptureText> m_text;
    QStringList m_lines;
    qint64 m_longestListLine = 0;
    QColor m_color;

    int m_lineHeight = 1;
    int m_ascent = 0;
    qreal m_columnWidth = 1;
    bool m_horizontalBar = false;
    bool m_verticalBar = false;

    CapturePos m_anchor;
    CapturePos m_cursor;
    qint64 m_wantedColumn = 0; // kept across up and down moves over shorter lines
    bool m_dragging = false;
    QTimer m_dragTimer;

    CaptureFindBar* m_findBar;
};
