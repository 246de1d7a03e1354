#pragma once

#include "LineSource.h"
#include "TextSelection.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QStringList>
#include <QTimer>

#include <memory>

class QAction;

namespace corvane {
class IndexedCaptureLines;
}
namespace corvane::ui {

class CaptureFindBar;
class ViewLines;

// A place in the view's text: line index and column (one column per byte of the capture).
using CapturePos = corvane::CapturePos;

// Read-only view of a capture: paints only the visible lines straight from its line source (the
// shared capture text, or a few lines of message text), in a fixed-pitch font, without word
// wrap; capture bytes shown as Windows-1252. One vertical scroll unit is a line, one horizontal
// unit a character column. Selection with mouse and keyboard (the rules in TextSelection),
// copy, and a find bar (Ctrl+F).
class CaptureView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit CaptureView(QWidget* parent = nullptr);
    ~CaptureView() override;

    // Shows a capture from its first line: a file's text, or a live session's that grows
    // while it is shown. The view shares the text; it keeps no copy.
    void setCapture(std::shared_ptr<const corvane::IndexedCaptureLines> text);
    // Shows a few plain lines instead of a capture (the no-data report).
    void setLines(const QStringList& lines);
    // The growing text has more lines: the scroll bars follow; the place and the selection
    // stay.
    void textGrew();
    // Whether the last line is in view.
    bool showsEnd() const;
    // Scrolls down so that the last line is the bottom line.
    void scrollToEnd();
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
    CapturePos cursorPosition() const { return m_selection.cursor(); }
    CapturePos selectionStart() const { return m_selection.start(); }
    CapturePos selectionEnd() const { return m_selection.end(); }
    bool hasSelection() const { return m_selection.hasSelection(); }
    void select(CapturePos anchor, CapturePos cursor);
    // Puts the cursor at `pos` with nothing selected; the view does not scroll.
    void setCursorPosition(CapturePos pos) { select(pos, pos); }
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

    // Commands of the window offered at the end of the view's context menu.
    void addContextActions(const QList<QAction*>& actions);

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
    void showSource(std::unique_ptr<ViewLines> lines);
    qint64 lineLength(qint64 line) const;

    void updateMetrics();
    QSize clientSize(bool horizontalBar, bool verticalBar) const;
    QSize clientSize() const;
    void updateScrollRanges();
    void placeFindBar();
    qint64 visibleLines() const;
    qint64 visibleColumns() const;
    void ensureVisible(CapturePos pos, bool centre = false);

    CapturePos positionAt(QPoint point) const;
    void moveCursor(CapturePos pos, bool extend, bool vertical = false);
    void dragScroll();

    void hideFindBar();
    void findFromBar(bool backward);
    void showMatch(CapturePos start, CapturePos end);

    std::unique_ptr<ViewLines> m_lines; // never null: an empty message when there is no text
    corvane::TextSelection m_selection;
    QColor m_color;

    int m_lineHeight = 1;
    int m_ascent = 0;
    qreal m_columnWidth = 1;
    bool m_horizontalBar = false;
    bool m_verticalBar = false;

    bool m_dragging = false;
    QTimer m_dragTimer;

    CaptureFindBar* m_findBar;
    QList<QAction*> m_windowActions;
};

} // namespace corvane::ui
