/*
 * Draws a long read-only text and lets the user scroll, select, copy and search it. The lines come
 * from one ViewLines source, which m_selection works on too, so showSource exchanges both
 * together. Keys and mouse are turned into text positions; the selection moves there, the view
 * scrolls if needed and the viewport is repainted. Scroll values count lines and columns, not
 * pixels, so updateMetrics has to run before fitScrollBars, which settles the bars, their ranges
 * and the place of the find bar.
 */
#include "CaptureView.h"

#include "CaptureFindBar.h"
#include "CaptureReader.h"
#include "ErrorBox.h"
#include "ViewLines.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

#include <climits>
#include <cmath>

namespace corvane::ui {

namespace {

// The view is wide enough for a capture when the mapping header as the A14 prints it fits.
const QString widthReference =
    QString::fromLatin1(corvane::printedMappingHeader.data(), corvane::printedMappingHeader.size());

// Copies of larger selections show a wait cursor while the text is decoded.
constexpr std::size_t largeCopyBytes = std::size_t{16} << 20;

// The font as given when it resolves to a fixed-pitch face, else the system's fixed-pitch
// font (or, where the platform names none, fontconfig's "monospace") at the same size: the
// view lays out one column per byte.
// Some monospaced faces (Noto Sans Mono) carry a few wide glyphs and are not reported as
// fixed-pitch: equal advances of narrow and wide letters count too.
bool isFixedPitch(const QFont& font)
{
    if (QFontInfo(font).fixedPitch())
        return true;
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(u'W');
    return metrics.horizontalAdvance(u'i') == width && metrics.horizontalAdvance(u' ') == width &&
           metrics.horizontalAdvance(u'm') == width && metrics.horizontalAdvance(u'.') == width;
}

QFont fixedPitch(QFont font)
{
    if (!isFixedPitch(font)) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        if (!isFixedPitch(fixed)) {
            fixed = QFont(QStringLiteral("monospace"));
            fixed.setStyleHint(QFont::TypeWriter);
        }
        // Neither name reached a fixed-pitch face (a Windows system without Courier New falls
        // back to a proportional one): take the first installed family that is fixed-pitch.
        if (!isFixedPitch(fixed)) {
            const QStringList families = QFontDatabase::families();
            for (const QString& family : families) {
                QFont candidate(family);
                // Measured at the wanted size, since advances may round differently from one size
                // to the next.
                if (font.pixelSize() > 0)
                    candidate.setPixelSize(font.pixelSize());
                if (QFontDatabase::isFixedPitch(family) && isFixedPitch(candidate)) {
                    fixed = candidate;
                    break;
                }
            }
        }
        // A QFont is sized in pixels or in points, and the unused one reads as -1; the replacement
        // takes over whichever is set.
        if (font.pixelSize() > 0)
            fixed.setPixelSize(font.pixelSize());
        else if (font.pointSizeF() > 0)
            fixed.setPointSizeF(font.pointSizeF());
        font = fixed;
    }
    // Kerning would pull glyphs off the column grid. It is turned off for a font that was
    // fixed-pitch from the start as well.
    font.setKerning(false);
    return font;
}

QFont captureFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(11);
    font.setStyleHint(QFont::TypeWriter);
    return fixedPitch(font);
}

int toScrollValue(qint64 value)
{
    // Scroll bars count in int. A text of 3 lines in a view of 40 gives -37 and becomes 0; values
    // above INT_MAX are held there.
    return static_cast<int>(std::clamp<qint64>(value, 0, INT_MAX));
}

} // namespace

// m_selection is built on *m_lines, so m_lines must be declared, and thereby initialized, before
// it.
CaptureView::CaptureView(QWidget* parent)
    : QAbstractScrollArea(parent), m_lines(std::make_unique<MessageLines>()), m_selection(*m_lines),
      m_color(palette().color(QPalette::Text)), m_findBar(new CaptureFindBar(this))
{
    // Hidden by an explicit call, so that showing the view does not bring the bar up along with
    // its other children.
    m_findBar->hide();
    // May send a FontChange event at once, which runs changeEvent and fitScrollBars from here: the
    // text source and the find bar must exist by now.
    setFont(captureFont());
    setFocusPolicy(Qt::StrongFocus);
    // Both bars stay off until fitScrollBars finds them needed and changes these policies.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    // setFont sends no event when the font is the same as before, so the metrics are taken here in
    // any case.
    updateMetrics();

    connect(m_findBar, &CaptureFindBar::findNext, this, [this] { findFromBar(false); });
    connect(m_findBar, &CaptureFindBar::findPrevious, this, [this] { findFromBar(true); });
    connect(m_findBar, &CaptureFindBar::closed, this, &CaptureView::hideFindBar);

    // 50 ms make about 20 steps a second, each of one line or column, while a drag is held outside
    // the viewport.
    m_dragTimer.setInterval(50);
    connect(&m_dragTimer, &QTimer::timeout, this, &CaptureView::dragScroll);
}

CaptureView::~CaptureView() = default;

// --- text ---------------------------------------------------------------------------------

void CaptureView::setCapture(std::shared_ptr<const corvane::IndexedCaptureLines> text)
{
    showSource(std::make_unique<CaptureLines>(std::move(text)));
}

void CaptureView::setLines(const QStringList& lines)
{
    showSource(std::make_unique<MessageLines>(lines));
}

void CaptureView::textGrew()
{
    // The scroll position and the selection are left alone, so a reader in the middle of the text
    // is not moved. To follow the end, ask showsEnd() before the text grows and call scrollToEnd()
    // after this, because the new range moves the maximum.
    fitScrollBars();
    viewport()->update();
}

bool CaptureView::showsEnd() const
{
    // A text that fits entirely has the range 0 to 0 and so counts as showing its end.
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void CaptureView::scrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CaptureView::clear()
{
    // Installs an empty source instead of dropping the old one: m_lines is used without a null
    // check throughout.
    setLines({});
}

void CaptureView::showSource(std::unique_ptr<ViewLines> lines)
{
    m_selection.setSource(*lines); // before the old source goes
    m_lines = std::move(lines);
    fitScrollBars();
    // A new range keeps the old position where it still fits, so both bars are set back for the
    // new text.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void CaptureView::setTextColor(const QColor& color)
{
    m_color = color;
    viewport()->update();
}

QColor CaptureView::textColor() const
{
    return m_color;
}

qint64 CaptureView::lineCount() const
{
    return m_lines->lineCount();
}

qint64 CaptureView::lineLength(qint64 line) const
{
    return m_lines->lineLength(line);
}

// --- metrics and scroll bars ------------------------------------------------------------------

void CaptureView::updateMetrics()
{
    const QFontMetrics metrics(font());
    // At least 1, like the column width below: both are divisors in visibleLines, visibleColumns,
    // paintEvent and positionAt.
    m_lineHeight = std::max(1, metrics.size(Qt::TextSingleLine, QStringLiteral("Wg")).height());
    m_ascent = metrics.ascent();
    // The average over many columns, so a fractional advance adds up as the text engine
    // lays it out.
    const QString columns(100, u'M');
    // With an advance of 6.6 pixels, 100 columns take 660 and the result is 6.6; a width rounded
    // to 7 would be 40 pixels off at column 100.
    m_columnWidth = std::max<qreal>(1, QFontMetricsF(font()).horizontalAdvance(columns) / 100);
}

int CaptureView::lineHeight() const
{
    return m_lineHeight;
}

qreal CaptureView::columnWidth() const
{
    return m_columnWidth;
}

// The viewport's size with the given bars, worked out as QAbstractScrollArea lays them out,
// so it holds before the view is first shown.
QSize CaptureView::clientSize(bool horizontalBar, bool verticalBar) const
{
    QStyleOption option;
    option.initFrom(this);
    const bool frameAroundContents =
        frameStyle() != QFrame::NoFrame &&
        style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, &option, this);
    const int spacing =
        frameAroundContents
            ? style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, &option, this)
            : 0;
    // The room one bar takes from the text. A bar that overlaps the contents costs none of its own
    // extent. Where the frame goes around the contents only, spacing and overlap are added: an
    // extent of 15 with spacing 3 and no overlap costs 18, without such a frame 15.
    auto cost = [&](const QScrollBar* bar, int extent) {
        const int overlap =
            style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, bar);
        return (overlap == 0 ? extent : 0) + (frameAroundContents ? spacing + overlap : 0);
    };

    // QFrame keeps its frame in the contents margins, which in frame-around-contents styles
    // also hold the bars' room: start from the frame alone.
    const QMargins margins = viewportMargins();
    const int frame = 2 * frameWidth();
    int w = width() - frame - margins.left() - margins.right();
    int h = height() - frame - margins.top() - margins.bottom();
    // The size hint is used because the bar may be hidden or not laid out yet, so its present
    // width says nothing.
    if (verticalBar)
        w -= cost(verticalScrollBar(), verticalScrollBar()->sizeHint().width());
    if (horizontalBar)
        h -= cost(horizontalScrollBar(), horizontalScrollBar()->sizeHint().height());
    // A view smaller than its frame and bars would give a negative size.
    return {std::max(0, w), std::max(0, h)};
}

QSize CaptureView::clientSize() const
{
    // Goes by the bars fitScrollBars settled on last, not by what the viewport measures at the
    // moment.
    return clientSize(m_horizontalBar, m_verticalBar);
}

void CaptureView::fitScrollBars()
{
    const QFontMetrics metrics(font());
    // Needs 64 bits: 200 million lines of 14 pixels are 2.8 billion, more than an int holds.
    const qint64 textHeight = lineCount() * m_lineHeight;
    const qreal textWidth =
        std::max<qreal>(metrics.horizontalAdvance(widthReference),
                        static_cast<qreal>(m_lines->longestLine()) * m_columnWidth);
    // Each bar takes room from the other direction: settle on the smallest set that holds.
    bool horizontal = false;
    bool vertical = false;
    // Say 10 lines of 14 pixels and a text width of 310 meet a client area of 300 by 140. The
    // height just fits, the width does not, so the horizontal bar comes first. If it takes 15
    // pixels, 125 remain for 140, and the next round adds the vertical bar. A bar once added
    // stays, and the loop ends when a round asks for nothing new.
    while (true) {
        const QSize client = clientSize(horizontal, vertical);
        const bool needVertical = textHeight > client.height();
        const bool needHorizontal = textWidth > client.width();
        if (needVertical == vertical && needHorizontal == horizontal)
            break;
        vertical = vertical || needVertical;
        horizontal = horizontal || needHorizontal;
    }
    // Stored before the policies change: setting a policy can lay out the area and resize the
    // viewport, and updateScrollRanges then reads these through clientSize().
    m_horizontalBar = horizontal;
    m_verticalBar = vertical;
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    updateScrollRanges();
    placeFindBar();
}

qint64 CaptureView::visibleLines() const
{
    // Whole lines only: 100 pixels at 14 a line give 7. A very low view gives 0, so ensureVisible
    // and the page step raise it to 1.
    return clientSize().height() / m_lineHeight;
}

qint64 CaptureView::visibleColumns() const
{
    return static_cast<qint64>(std::floor(clientSize().width() / m_columnWidth));
}

void CaptureView::updateScrollRanges()
{
    const qint64 lines = visibleLines();
    // At the maximum the last line is the lowest whole line in view: 100 lines with 7 visible give
    // 0 to 93.
    verticalScrollBar()->setRange(0, toScrollValue(lineCount() - lines));
    verticalScrollBar()->setPageStep(toScrollValue(std::max<qint64>(1, lines)));

    // One column to spare past the longest line, for the cursor at its end.
    const qint64 columns = visibleColumns();
    const bool wide =
        static_cast<qreal>(m_lines->longestLine()) * m_columnWidth > clientSize().width();
    // With a longest line of 100 and 80 visible columns the maximum is 21, which shows columns 21
    // to 100; column 100 is the place after the last character.
    horizontalScrollBar()->setRange(0,
                                    wide ? toScrollValue(m_lines->longestLine() + 1 - columns) : 0);
    horizontalScrollBar()->setPageStep(toScrollValue(std::max<qint64>(1, columns)));
}

void CaptureView::placeFindBar()
{
    const int height = m_findBar->isHidden() ? 0 : m_findBar->sizeHint().height();
    // The find bar lives in a top margin of the viewport. A changed margin changes the client
    // height, so the bars are fitted again; that call comes back here, finds the margin equal and
    // goes on to place the bar.
    if (viewportMargins().top() != height) {
        setViewportMargins(0, height, 0, 0);
        fitScrollBars();
        return;
    }
    if (m_findBar->isHidden())
        return;
    const QRect area = contentsRect();
    // As wide as the text only, so the bar stays clear of the vertical scroll bar.
    m_findBar->setGeometry(area.left(), area.top(), clientSize().width(), height);
}

void CaptureView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    fitScrollBars();
}

bool CaptureView::viewportEvent(QEvent* event)
{
    // The viewport also changes size when only bars or margins do. Just the ranges are set here,
    // because fitScrollBars itself makes the changes that lead to this event.
    if (event->type() == QEvent::Resize)
        updateScrollRanges();
    return QAbstractScrollArea::viewportEvent(event);
}

void CaptureView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // Keeps the rule of one column per byte for a font set from outside. The inner call has
    // refreshed metrics and bars by the time setFont returns, so this one stops.
    if (event->type() == QEvent::FontChange && font() != fixedPitch(font())) {
        setFont(fixedPitch(font())); // comes back here with a fixed-pitch font
        return;
    }
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateMetrics();
        fitScrollBars();
    }
}

void CaptureView::scrollContentsBy(int, int)
{
    // The deltas are in lines and columns, not pixels, so the viewport is painted anew rather than
    // shifted by them.
    viewport()->update();
}

qint64 CaptureView::topLine() const
{
    return verticalScrollBar()->value();
}

void CaptureView::setTopLine(qint64 line)
{
    // Lines outside the range are held at its ends, so callers may pass a result such as topLine()
    // - visibleLines() unchecked.
    verticalScrollBar()->setValue(toScrollValue(line));
}

qint64 CaptureView::leftColumn() const
{
    return horizontalScrollBar()->value();
}

void CaptureView::ensureVisible(CapturePos pos, bool centre)
{
    const qint64 lines = std::max<qint64>(1, visibleLines());
    const qint64 top = topLine();
    if (pos.line < top || pos.line >= top + lines)
        setTopLine(centre           ? pos.line - lines / 2
                   : pos.line < top ? pos.line
                                    : pos.line - lines + 1);

    // Columns move by the least needed, even when the line is centred.
    const qint64 columns = std::max<qint64>(1, visibleColumns());
    const qint64 left = leftColumn();
    if (pos.column < left)
        horizontalScrollBar()->setValue(toScrollValue(pos.column));
    else if (pos.column >= left + columns)
        horizontalScrollBar()->setValue(toScrollValue(pos.column - columns + 1));
}

// --- painting ---------------------------------------------------------------------------------

void CaptureView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    painter.fillRect(dirty, palette().brush(QPalette::Base));
    painter.setFont(font());

    const qint64 top = topLine();
    const qint64 left = leftColumn();
    // Only lines touched by the dirty rectangle are drawn, so the cost does not grow with the
    // length of the text.
    const qint64 first = top + dirty.top() / m_lineHeight;
    const qint64 last = std::min(lineCount() - 1, top + dirty.bottom() / m_lineHeight);
    // visibleColumns counts whole columns; the extra two cover the one cut off at the right edge.
    const qint64 right = left + visibleColumns() + 2;
    const CapturePos selStart = selectionStart();
    const CapturePos selEnd = selectionEnd();
    // The selection colours depend on the focus, which is why both focus handlers repaint.
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const QColor highlight = palette().color(group, QPalette::Highlight);
    const QColor highlightedText = palette().color(group, QPalette::HighlightedText);
    auto x = [&](qint64 column) { return static_cast<qreal>(column - left) * m_columnWidth; };

    for (qint64 line = first; line <= last; ++line) {
        const int y = static_cast<int>((line - top) * m_lineHeight);
        const qint64 length = lineLength(line);
        // Without a selection both bounds lie past the end: the first run below draws the whole
        // line and the other two are empty.
        qint64 from = length + 1;
        qint64 to = from; // selected columns of this line
        if (hasSelection() && line >= selStart.line && line <= selEnd.line) {
            from = line == selStart.line ? selStart.column : 0;
            // Past the end on every line but the last: the line break is selected too.
            to = line == selEnd.line ? selEnd.column : length + 1;
            const qreal x0 = std::max<qreal>(x(from), 0);
            const qreal x1 = std::min<qreal>(x(to), viewport()->width());
            if (x1 > x0)
                painter.fillRect(QRectF(x0, y, x1 - x0, m_lineHeight), highlight);
        }
        // Draws columns a up to but not including b, cut to what is in view, so that even a huge
        // line asks displayText for about one screen width only.
        auto run = [&](qint64 a, qint64 b, const QColor& color) {
            a = std::max(a, left);
            b = std::min(b, right);
            if (a >= b)
                return;
            const QString text = m_lines->displayText(line, a, b);
            if (text.isEmpty())
                return;
            painter.setPen(color);
            // drawText places text by its baseline, hence the ascent.
            painter.drawText(QPointF(x(a), y + m_ascent), text);
        };
        run(0, from, m_color);
        run(from, to, highlightedText);
        run(to, length, m_color);
    }

    const CapturePos cursor = m_selection.cursor();
    if (hasFocus() && cursor.line >= top && cursor.line <= last && lineCount() > 0) {
        // The half pixel puts the line on the middle of a pixel column.
        const qreal cx = std::floor(x(cursor.column)) + 0.5;
        const int cy = static_cast<int>((cursor.line - top) * m_lineHeight);
        painter.setPen(m_color);
        painter.drawLine(QPointF(cx, cy), QPointF(cx, cy + m_lineHeight - 1));
    }
}

void CaptureView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void CaptureView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// --- selection ------------------------------------------------------------------------------

void CaptureView::select(CapturePos anchor, CapturePos cursor)
{
    m_selection.select(anchor, cursor);
    viewport()->update();
}

void CaptureView::selectAll()
{
    m_selection.selectAll();
    viewport()->update();
}

QString CaptureView::selectedText() const
{
    return m_lines->text(selectionStart(), selectionEnd());
}

void CaptureView::copy() const
{
    // An empty selection leaves the clipboard as it is.
    if (!hasSelection())
        return;
    // A key's or a menu's handler: a selection too large for the memory left is said so.
    runHandler(window(), [this] {
        // A selection of many megabytes takes a moment to decode: show that it is under way.
        const bool large = m_lines->distance(selectionStart(), selectionEnd()) > largeCopyBytes;
        if (large)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        // Runs also when decoding or the clipboard call throws. Override cursors stack, so only
        // the one set here is taken back.
        const auto restore = qScopeGuard([large] {
            if (large)
                QApplication::restoreOverrideCursor();
        });
        QApplication::clipboard()->setText(selectedText());
    });
}

void CaptureView::moveCursor(CapturePos pos, bool extend, bool vertical)
{
    m_selection.moveTo(pos, extend, vertical);
    // Scrolls to the cursor as the selection now holds it, rather than to the position asked for.
    ensureVisible(m_selection.cursor());
    viewport()->update();
}

namespace {

using Move = corvane::TextSelection::Move;

// The cursor move a key asks for, if any.
std::optional<Move> moveOf(const QKeyEvent* event)
{
    using Key = QKeySequence::StandardKey;
    // The plain and the selecting key of a pair give the same move; keyPressEvent decides by the
    // Shift modifier whether it extends the selection. Standard keys follow the bindings of the
    // platform.
    static const struct
    {
        Key move;
        Key select;
        Move result;
    } keys[] = {
        {Key::MoveToNextChar, Key::SelectNextChar, Move::NextChar},
        {Key::MoveToPreviousChar, Key::SelectPreviousChar, Move::PreviousChar},
        {Key::MoveToNextWord, Key::SelectNextWord, Move::NextWord},
        {Key::MoveToPreviousWord, Key::SelectPreviousWord, Move::PreviousWord},
        {Key::MoveToNextLine, Key::SelectNextLine, Move::NextLine},
        {Key::MoveToPreviousLine, Key::SelectPreviousLine, Move::PreviousLine},
        {Key::MoveToNextPage, Key::SelectNextPage, Move::NextPage},
        {Key::MoveToPreviousPage, Key::SelectPreviousPage, Move::PreviousPage},
        {Key::MoveToStartOfLine, Key::SelectStartOfLine, Move::StartOfLine},
        {Key::MoveToEndOfLine, Key::SelectEndOfLine, Move::EndOfLine},
        {Key::MoveToStartOfDocument, Key::SelectStartOfDocument, Move::StartOfDocument},
        {Key::MoveToEndOfDocument, Key::SelectEndOfDocument, Move::EndOfDocument},
    };
    for (const auto& key : keys) {
        if (event->matches(key.move) || event->matches(key.select))
            return key.result;
    }
    return std::nullopt;
}

} // namespace

// The view's own keys win over window shortcuts on the same keys while it has the focus.
bool CaptureView::event(QEvent* event)
{
    // Accepting this event makes Qt deliver the key to the view as an ordinary key press instead
    // of firing the shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        for (const auto standard : {QKeySequence::Copy, QKeySequence::SelectAll, QKeySequence::Find,
                                    QKeySequence::FindNext, QKeySequence::FindPrevious}) {
            if (key->matches(standard)) {
                event->accept();
                return true;
            }
        }
    }
    return QAbstractScrollArea::event(event);
}

void CaptureView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::Find)) {
        showFindBar();
    } else if (event->matches(QKeySequence::FindNext)) {
        findFromBar(false);
    } else if (event->matches(QKeySequence::FindPrevious)) {
        findFromBar(true);
    } else if (event->key() == Qt::Key_Escape && !m_findBar->isHidden()) {
        // With the bar already hidden, Escape goes on to the base class.
        hideFindBar();
    } else {
        const std::optional<Move> move = moveOf(event);
        if (!move) {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        // The target is worked out first, then a page key scrolls, and moveCursor comes last. With
        // 40 visible lines, Page Down takes the top line from 100 to 140; a cursor that moved as
        // far is then in view, and ensureVisible has nothing left to scroll.
        const CapturePos target = m_selection.moved(*move, visibleLines());
        const bool vertical = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                              event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
        // The page turns with the cursor, which keeps its place on the screen.
        if (event->key() == Qt::Key_PageDown)
            setTopLine(topLine() + visibleLines());
        else if (event->key() == Qt::Key_PageUp)
            setTopLine(topLine() - visibleLines());
        moveCursor(target, event->modifiers() & Qt::ShiftModifier, vertical);
    }
    event->accept();
}

// --- mouse ------------------------------------------------------------------------------------

CapturePos CaptureView::positionAt(QPoint point) const
{
    // floor matters above the viewport: y = -1 gives row -1, the line before the top one, where
    // plain integer division would give row 0.
    const qint64 row =
        static_cast<qint64>(std::floor(static_cast<qreal>(point.y()) / m_lineHeight));
    const qint64 line = topLine() + row;
    // Rounded to the nearest column edge, so a click on the right half of a character lands behind
    // it: at 8 pixels a column, x = 21 is 2.6 and gives 3.
    const qint64 column =
        leftColumn() + static_cast<qint64>(std::lround(point.x() / m_columnWidth));
    // A point below the text means the end of the last line; the huge column is there for clamped
    // to cut down.
    if (line >= lineCount() && lineCount() > 0)
        return m_selection.clamped({lineCount() - 1, LLONG_MAX / 2});
    return m_selection.clamped({line, column});
}

void CaptureView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // With Shift the anchor stays, so the click extends the selection. Moves after this press
    // always extend.
    moveCursor(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    m_dragging = true;
}

void CaptureView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const QPoint point = event->position().toPoint();
    moveCursor(positionAt(point), true);
    // A mouse resting outside sends no more move events, so the timer takes over the scrolling
    // until it returns.
    if (viewport()->rect().contains(point))
        m_dragTimer.stop();
    else if (!m_dragTimer.isActive())
        m_dragTimer.start();
}

void CaptureView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        m_dragTimer.stop();
    }
}

void CaptureView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // m_dragging stays false here, so moving the mouse before the second release does not disturb
    // the selected word.
    m_selection.selectWordAt(positionAt(event->position().toPoint()));
    viewport()->update();
}

// While a drag holds the mouse outside the text, the view keeps scrolling towards it.
void CaptureView::dragScroll()
{
    // A timer tick carries no mouse event, so the position is asked for.
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    const QRect area = viewport()->rect();
    if (!m_dragging || area.contains(point)) {
        m_dragTimer.stop();
        return;
    }
    if (point.y() < area.top())
        setTopLine(topLine() - 1);
    else if (point.y() > area.bottom())
        setTopLine(topLine() + 1);
    if (point.x() < area.left())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - 1);
    else if (point.x() > area.right())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + 1);
    // However far away the mouse is, the point lies at most one pixel above or below the viewport,
    // so the selection reaches just the adjoining line. It grows at the pace of the scrolling.
    const QPoint inside(std::clamp(point.x(), area.left(), area.right() + 1),
                        std::clamp(point.y(), area.top() - 1, area.bottom() + 1));
    // moveCursor would call ensureVisible and scroll once more on top of the step just made.
    m_selection.setCursor(positionAt(inside));
    viewport()->update();
}

void CaptureView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("&Copy"), this, &CaptureView::copy);
    // The menu lasts only for this call, so the shortcuts serve as labels in it; the keys
    // themselves are handled in keyPressEvent.
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu.addAction(tr("Select &All"), this, &CaptureView::selectAll)
        ->setShortcut(QKeySequence::SelectAll);
    menu.addSeparator();
    menu.addAction(tr("&Find..."), this, &CaptureView::showFindBar)
        ->setShortcut(QKeySequence::Find);
    if (!m_windowActions.isEmpty()) {
        menu.addSeparator();
        // The menu only lists these actions and does not take ownership, so they outlast it.
        menu.addActions(m_windowActions);
    }
    menu.exec(event->globalPos());
}

void CaptureView::addContextActions(const QList<QAction*>& actions)
{
    // Only pointers are kept: the actions must live as long as this view can open its menu.
    m_windowActions += actions;
}

// --- find -------------------------------------------------------------------------------------

void CaptureView::showFindBar()
{
    if (m_findBar->isHidden()) {
        // Shown before it is placed, because placeFindBar makes room only for a bar that is not
        // hidden.
        m_findBar->show();
        placeFindBar();
    }
    m_findBar->activate();
}

void CaptureView::hideFindBar()
{
    // Hidden first, so that placeFindBar gives the margin back to the text; then the keys go to
    // the view again.
    m_findBar->hide();
    placeFindBar();
    setFocus(Qt::OtherFocusReason);
}

void CaptureView::findFromBar(bool backward)
{
    // Without a visible bar or a text to look for, the find keys open the bar instead of
    // searching.
    if (m_findBar->isHidden() || m_findBar->text().isEmpty()) {
        showFindBar();
        return;
    }
    const QString text = m_findBar->text();
    // Starting at the far side of the selection in the search direction keeps a match that is
    // already selected from being found again at once.
    const CapturePos from = backward ? selectionStart() : selectionEnd();
    const auto match = m_lines->find(text, from, backward, m_findBar->matchCase());
    if (!match) {
        m_findBar->setStatus(tr("Not found"));
        return;
    }
    m_findBar->setStatus(match->wrapped ? tr("Search wrapped") : QString());
    showMatch(match->start, match->end);
}

bool CaptureView::find(const QString& text, bool backward, bool matchCase)
{
    const CapturePos from = backward ? selectionStart() : selectionEnd();
    const auto match = m_lines->find(text, from, backward, matchCase);
    if (match)
        showMatch(match->start, match->end);
    return match.has_value();
}

// Selects a match and brings it into sight, its line in the middle when it was out of sight.
void CaptureView::showMatch(CapturePos start, CapturePos end)
{
    m_selection.select(start, end);
    // The end goes first and the start second, so the start wins when a match is wider than the
    // view. For a match within one line, the second call can only move columns, as the line is in
    // view by then.
    ensureVisible(end, true);
    ensureVisible(start);
    viewport()->update();
}

} // namespace corvane::ui
