/*
 * Shows either a capture's bytes or a plain list of lines as a grid of one fixed-width column per
 * character, and handles scrolling, selection, copying and searching over it. A set m_text takes
 * precedence over m_lines, and most code reaches the text through lineCount(), lineLength() and
 * textCharAt(), which hide the difference. Scroll bar values are lines and columns, not pixels;
 * painting and mouse hits convert them with m_lineHeight and m_columnWidth. Keys, mouse and
 * searches all end in the pair m_anchor and m_cursor, whose span is the selection. New text, fonts
 * or sizes must pass through fitScrollBars(), which settles bars, ranges and the find bar's place.
 */
#include "CaptureView.h"

#include "CaptureFindBar.h"
#include "CaptureSearch.h"
#include "CaptureText.h"
#include "Windows1252.h"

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
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

#include <climits>
#include <cmath>

namespace {

// The mapping header as the A14 pcb prints it: the view is wide enough for a capture when
// this fits.
const QString widthReference = QStringLiteral(
    "waf#  slot#     min     mid    max    low    mid    high    thickness   status");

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
    // Fractional metrics matter here: advances rounded to whole pixels could make slightly
    // different widths look equal.
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(u'W');
    return metrics.horizontalAdvance(u'i') == width && metrics.horizontalAdvance(u' ') == width &&
           metrics.horizontalAdvance(u'm') == width && metrics.horizontalAdvance(u'.') == width;
}

// A font that is already fixed-pitch comes back with only its kerning turned off, so applying this
// twice changes nothing more. changeEvent() relies on that to stop after one replacement.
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
                // Advances depend on the size, so the candidate is measured at the pixel size it
                // will be used at.
                if (font.pixelSize() > 0)
                    candidate.setPixelSize(font.pixelSize());
                // Both tests must pass: the database's flag speaks for the family, the measurement
                // for the face the font really resolves to.
                if (QFontDatabase::isFixedPitch(family) && isFixedPitch(candidate)) {
                    fixed = candidate;
                    break;
                }
            }
        }
        // QFont reports -1 for the unit its size was not given in, so the size is carried over in
        // whichever unit the caller used.
        if (font.pixelSize() > 0)
            fixed.setPixelSize(font.pixelSize());
        else if (font.pointSizeF() > 0)
            fixed.setPointSizeF(font.pointSizeF());
        font = fixed;
    }
    // Kerning would move single pairs of letters off the column grid that painting and mouse hits
    // compute with.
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

// Scroll bars hold an int, while lines and columns are counted in 64 bits. Negative values become
// 0: 10 lines in a view of 30 give 10 - 30 = -20, hence a range that ends at 0.
int toScrollValue(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, 0, INT_MAX));
}

bool isWordChar(QChar c)
{
    // Punctuation ends a word, so "25.1" counts as the two words "25" and "1" for word movement
    // and double clicks.
    return c.isLetterOrNumber() || c == u'_';
}

// A QString line shown like capture bytes: one column per character, controls harmless.
QChar displayChar(QChar c)
{
    // Each character is replaced by exactly one other, never dropped or expanded, so that column
    // numbers stay the same in the line and on the screen. A tab therefore takes a single column.
    if (c.unicode() < 0x100)
        return c == u'\t' ? QChar(u' ')
               : (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
                   ? windows1252::placeholder
                   : c;
    return c;
}

} // namespace

CaptureView::CaptureView(QWidget* parent)
    : QAbstractScrollArea(parent), m_color(palette().color(QPalette::Text)),
      m_findBar(new CaptureFindBar(this))
{
    // Hidden explicitly, since a child widget would otherwise appear together with its parent. The
    // code asks isHidden() rather than isVisible(), as the latter is also false while the view
    // itself is not shown.
    m_findBar->hide();
    // This can call changeEvent() at once, which goes on to placeFindBar(): the find bar has to
    // exist by now, and is created in the initializer list.
    setFont(captureFont());
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    // Needed even after setFont(), which sends no change event when the font is already the wanted
    // one.
    updateMetrics();

    connect(m_findBar, &CaptureFindBar::findNext, this, [this] { findFromBar(false); });
    connect(m_findBar, &CaptureFindBar::findPrevious, this, [this] { findFromBar(true); });
    connect(m_findBar, &CaptureFindBar::closed, this, &CaptureView::hideFindBar);

    m_dragTimer.setInterval(50);
    connect(&m_dragTimer, &QTimer::timeout, this, &CaptureView::dragScroll);
}

CaptureView::~CaptureView() = default;

// --- text ---------------------------------------------------------------------------------

void CaptureView::setCapture(std::shared_ptr<const corvane::CaptureText> text)
{
    // The view shares ownership, so the text lives at least as long as it is shown. A null pointer
    // leaves the view empty, because the list of lines is cleared too.
    m_text = std::move(text);
    m_lines.clear();
    m_longestListLine = 0;
    m_anchor = m_cursor = {};
    m_wantedColumn = 0;
    fitScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void CaptureView::setLines(const QStringList& lines)
{
    m_text.reset();
    m_lines = lines;
    // The longest length is worked out once here, since longestLine() is asked on every fit and
    // range update.
    m_longestListLine = 0;
    for (const QString& line : m_lines)
        m_longestListLine = std::max<qint64>(m_longestListLine, line.size());
    m_anchor = m_cursor = {};
    m_wantedColumn = 0;
    fitScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void CaptureView::clear()
{
    setLines({});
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
    return m_text ? static_cast<qint64>(m_text->lineCount()) : m_lines.size();
}

qint64 CaptureView::lineLength(qint64 line) const
{
    // Lines outside the text count as empty. selectAll() on an empty view depends on it: it asks
    // for line -1 and gets length 0.
    if (line < 0 || line >= lineCount())
        return 0;
    return m_text ? static_cast<qint64>(m_text->line(static_cast<std::size_t>(line)).size())
                  : m_lines[line].size();
}

qint64 CaptureView::longestLine() const
{
    return m_text ? static_cast<qint64>(m_text->longestLineLength()) : m_longestListLine;
}

// Columns [from, to) of a line as drawn.
QString CaptureView::displayText(qint64 line, qint64 from, qint64 to) const
{
    // Only the upper end is trimmed to the line; `from` must not be negative. A selected line
    // break, one column past the end, therefore yields no character.
    to = std::min(to, lineLength(line));
    if (from >= to)
        return {};
    // The buffer starts uninitialized, so the loops below must write exactly to - from characters.
    QString out(static_cast<qsizetype>(to - from), Qt::Uninitialized);
    QChar* dst = out.data();
    if (m_text) {
        const std::string_view bytes = m_text->line(static_cast<std::size_t>(line));
        for (qint64 i = from; i < to; ++i)
            *dst++ = windows1252::displayChar(static_cast<unsigned char>(bytes[i]));
    } else {
        const QString& text = m_lines[line];
        for (qint64 i = from; i < to; ++i)
            *dst++ = displayChar(text[i]);
    }
    return out;
}

// Offset in the capture's bytes of a place in a capture (not in plain lines).
std::size_t CaptureView::byteOffset(CapturePos pos) const
{
    return corvane::lineStart(*m_text, static_cast<std::size_t>(pos.line)) +
           static_cast<std::size_t>(pos.column);
}

// Gives the character for word tests, not the one drawn. Outside the line it is a null QChar,
// which is no word character.
QChar CaptureView::textCharAt(qint64 line, qint64 column) const
{
    if (column < 0 || column >= lineLength(line))
        return {};
    if (m_text)
        return windows1252::textChar(static_cast<unsigned char>(
            m_text->line(static_cast<std::size_t>(line))[static_cast<std::size_t>(column)]));
    return m_lines[line][column];
}

// --- metrics and scroll bars ------------------------------------------------------------------

void CaptureView::updateMetrics()
{
    const QFontMetrics metrics(font());
    // At least one pixel, because visibleLines(), painting and positionAt() divide by the height;
    // the column width below has the same floor.
    m_lineHeight = std::max(1, metrics.size(Qt::TextSingleLine, QStringLiteral("Wg")).height());
    m_ascent = metrics.ascent();
    // The average over many columns, so a fractional advance adds up as the text engine
    // lays it out.
    const QString columns(100, u'M');
    // If 100 columns measure 660 pixels, a column is 6.6 wide and column 80 starts at 528.
    // Rounding to 7 would put it at 560, away from the drawn text.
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
    // Room one bar takes from the viewport. Bars that overlap the contents cost no extent of their
    // own; styles that frame only the contents add the gap. With an extent of 15, a spacing of 3
    // and no overlap, that is 18 pixels with such a frame and 15 without.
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
    if (verticalBar)
        w -= cost(verticalScrollBar(), verticalScrollBar()->sizeHint().width());
    if (horizontalBar)
        h -= cost(horizontalScrollBar(), horizontalScrollBar()->sizeHint().height());
    return {std::max(0, w), std::max(0, h)};
}

QSize CaptureView::clientSize() const
{
    // Uses the bars chosen by the last fitScrollBars(), not their present visibility, so the
    // answer does not depend on whether Qt has laid them out yet.
    return clientSize(m_horizontalBar, m_verticalBar);
}

void CaptureView::fitScrollBars()
{
    const QFontMetrics metrics(font());
    const qint64 textHeight = lineCount() * m_lineHeight;
    // The reference header sets a minimum width: a view too narrow for it gets a horizontal bar
    // even when the text is short. updateScrollRanges() then leaves that bar's range at 0.
    const qreal textWidth = std::max<qreal>(metrics.horizontalAdvance(widthReference),
                                            static_cast<qreal>(longestLine()) * m_columnWidth);
    // Each bar takes room from the other direction: settle on the smallest set that holds.
    bool horizontal = false;
    bool vertical = false;
    // Bars are only added, so this ends after three passes at most. Text 500 wide and 320 high in
    // a 510 by 310 client needs the vertical bar first; 15 pixels for it leave 495, so the
    // horizontal bar follows, and the third pass confirms both.
    while (true) {
        const QSize client = clientSize(horizontal, vertical);
        const bool needVertical = textHeight > client.height();
        const bool needHorizontal = textWidth > client.width();
        if (needVertical == vertical && needHorizontal == horizontal)
            break;
        vertical = vertical || needVertical;
        horizontal = horizontal || needHorizontal;
    }
    // Stored before the policies change: a new policy can resize the viewport, which runs
    // updateScrollRanges() at once, and that reads these flags through clientSize().
    m_horizontalBar = horizontal;
    m_verticalBar = vertical;
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    updateScrollRanges();
    placeFindBar();
}

qint64 CaptureView::visibleLines() const
{
    // Counts whole lines only; a line cut off at the bottom edge is painted but does not count as
    // visible. The result is 0 in a very low view, so callers that need a page take at least 1.
    return clientSize().height() / m_lineHeight;
}

qint64 CaptureView::visibleColumns() const
{
    return static_cast<qint64>(std::floor(clientSize().width() / m_columnWidth));
}

void CaptureView::updateScrollRanges()
{
    const qint64 lines = visibleLines();
    // The last value puts the last line at the bottom: 100 lines with 30 visible give a range of 0
    // to 70.
    verticalScrollBar()->setRange(0, toScrollValue(lineCount() - lines));
    verticalScrollBar()->setPageStep(toScrollValue(std::max<qint64>(1, lines)));

    // One column to spare past the longest line, for the cursor at its end.
    const qint64 columns = visibleColumns();
    const bool wide = static_cast<qreal>(longestLine()) * m_columnWidth > clientSize().width();
    // With a longest line of 120 and 80 visible columns the maximum is 41, which shows columns 41
    // to 120; column 120 is the cursor's place after the last character.
    horizontalScrollBar()->setRange(0, wide ? toScrollValue(longestLine() + 1 - columns) : 0);
    horizontalScrollBar()->setPageStep(toScrollValue(std::max<qint64>(1, columns)));
}

void CaptureView::placeFindBar()
{
    const int height = m_findBar->isHidden() ? 0 : m_findBar->sizeHint().height();
    if (viewportMargins().top() != height) {
        // The find bar lives in the top margin, so a new height changes the room for text.
        // fitScrollBars() calls back here, finds the margin already right and sets the bar's
        // geometry, which is why this call can return.
        setViewportMargins(0, height, 0, 0);
        fitScrollBars();
        return;
    }
    if (m_findBar->isHidden())
        return;
    // Placed from the frame's inside, not the viewport, whose top already lies below the margin.
    // The width is that of the text, so the bar ends where a vertical scroll bar begins.
    const QRect area = contentsRect();
    m_findBar->setGeometry(area.left(), area.top(), clientSize().width(), height);
}

void CaptureView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    fitScrollBars();
}

bool CaptureView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize)
        updateScrollRanges();
    return QAbstractScrollArea::viewportEvent(event);
}

void CaptureView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange && font() != fixedPitch(font())) {
        // The nested call has measured the new font and fitted the bars, so nothing is left to do
        // after it.
        setFont(fixedPitch(font())); // comes back here with a fixed-pitch font
        return;
    }
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Must come before fitScrollBars(), which multiplies by the line height and column width.
        updateMetrics();
        fitScrollBars();
    }
}

void CaptureView::scrollContentsBy(int, int)
{
    // The base class's deltas are in lines and columns, so they are ignored and the whole viewport
    // is painted anew from the bars' values.
    viewport()->update();
}

qint64 CaptureView::topLine() const
{
    return verticalScrollBar()->value();
}

void CaptureView::setTopLine(qint64 line)
{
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
    const qint64 first = top + dirty.top() / m_lineHeight;
    const qint64 last = std::min(lineCount() - 1, top + dirty.bottom() / m_lineHeight);
    // The two extra columns cover the one cut off at the right edge, which visibleColumns() leaves
    // out, and any rounding.
    const qint64 right = left + visibleColumns() + 2;
    const CapturePos selStart = selectionStart();
    const CapturePos selEnd = selectionEnd();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const QColor highlight = palette().color(group, QPalette::Highlight);
    const QColor highlightedText = palette().color(group, QPalette::HighlightedText);
    auto x = [&](qint64 column) { return static_cast<qreal>(column - left) * m_columnWidth; };

    for (qint64 line = first; line <= last; ++line) {
        const int y = static_cast<int>((line - top) * m_lineHeight);
        const qint64 length = lineLength(line);
        // On a line without selection both ends lie past the text, so the first run below draws
        // the whole line and the other two are empty.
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
        // Clips to the columns in sight before any text is built, so the cost of a very long line
        // depends on the view's width and not on its length.
        auto run = [&](qint64 a, qint64 b, const QColor& color) {
            a = std::max(a, left);
            b = std::min(b, right);
            if (a >= b)
                return;
            const QString text = displayText(line, a, b);
            if (text.isEmpty())
                return;
            painter.setPen(color);
            painter.drawText(QPointF(x(a), y + m_ascent), text);
        };
        run(0, from, m_color);
        run(from, to, highlightedText);
        run(to, length, m_color);
    }

    if (hasFocus() && m_cursor.line >= top && m_cursor.line <= last && lineCount() > 0) {
        // Half a pixel puts the one-pixel line on a pixel's centre, so it covers a single pixel
        // column.
        const qreal cx = std::floor(x(m_cursor.column)) + 0.5;
        const int cy = static_cast<int>((m_cursor.line - top) * m_lineHeight);
        painter.setPen(m_color);
        painter.drawLine(QPointF(cx, cy), QPointF(cx, cy + m_lineHeight - 1));
    }
}

void CaptureView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The selection colours and the cursor line both depend on the focus.
    viewport()->update();
}

void CaptureView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// --- selection ------------------------------------------------------------------------------

CapturePos CaptureView::clamped(CapturePos pos) const
{
    if (lineCount() == 0)
        return {};
    pos.line = std::clamp<qint64>(pos.line, 0, lineCount() - 1);
    // The column may equal the line's length: that is the place after its last character, where a
    // cursor can stand.
    pos.column = std::clamp<qint64>(pos.column, 0, lineLength(pos.line));
    return pos;
}

void CaptureView::select(CapturePos anchor, CapturePos cursor)
{
    // Both places may lie outside the text, as they are clamped here. The view does not scroll to
    // the new selection.
    m_anchor = clamped(anchor);
    m_cursor = clamped(cursor);
    m_wantedColumn = m_cursor.column;
    viewport()->update();
}

void CaptureView::selectAll()
{
    const qint64 last = lineCount() - 1;
    select({0, 0}, {last, lineLength(last)});
}

QString CaptureView::selectedText() const
{
    const CapturePos start = selectionStart();
    const CapturePos end = selectionEnd();
    if (start == end)
        return {};
    if (m_text) {
        // One run of bytes from start to end, so the capture's own line breaks go into the decoder
        // with the text. Plain lines have none and are joined with '\n' below.
        const std::size_t a = byteOffset(start);
        return windows1252::decodeText(m_text->bytes().substr(a, byteOffset(end) - a));
    }
    QStringList parts;
    for (qint64 line = start.line; line <= end.line; ++line) {
        const qint64 from = line == start.line ? start.column : 0;
        const qint64 to = line == end.line ? end.column : m_lines[line].size();
        parts << m_lines[line].mid(from, to - from);
    }
    return parts.join(u'\n');
}

void CaptureView::copy() const
{
    // Without a selection the clipboard keeps what it has.
    if (!hasSelection())
        return;
    // A selection of many megabytes takes a moment to decode: show that it is under way.
    const bool large =
        m_text && byteOffset(selectionEnd()) - byteOffset(selectionStart()) > largeCopyBytes;
    if (large)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::clipboard()->setText(selectedText());
    if (large)
        QApplication::restoreOverrideCursor();
}

void CaptureView::moveCursor(CapturePos pos, bool extend)
{
    // Leaves m_wantedColumn alone, because up, down and page movements must keep it; callers that
    // move sideways set it afterwards.
    m_cursor = clamped(pos);
    if (!extend)
        m_anchor = m_cursor;
    ensureVisible(m_cursor);
    viewport()->update();
}

CapturePos CaptureView::wordStart(CapturePos pos) const
{
    // Stays within the line, and returns the place unchanged when no word character precedes it.
    while (pos.column > 0 && isWordChar(textCharAt(pos.line, pos.column - 1)))
        --pos.column;
    return pos;
}

CapturePos CaptureView::wordEnd(CapturePos pos) const
{
    const qint64 length = lineLength(pos.line);
    while (pos.column < length && isWordChar(textCharAt(pos.line, pos.column)))
        ++pos.column;
    return pos;
}

// The cursor's place after a movement key, with `handled` false for any other key.
CapturePos CaptureView::moved(const QKeyEvent* event, bool& handled) const
{
    using Key = QKeySequence::StandardKey;
    // The plain and the selecting form of a key lead to the same place. Whether the selection
    // grows is decided in keyPressEvent() from the Shift key.
    auto is = [event](Key move, Key select) {
        return event->matches(move) || event->matches(select);
    };
    const qint64 lastLine = std::max<qint64>(0, lineCount() - 1);
    const qint64 page = std::max<qint64>(1, visibleLines());
    CapturePos pos = m_cursor;
    handled = true;
    if (is(Key::MoveToNextChar, Key::SelectNextChar)) {
        if (pos.column < lineLength(pos.line))
            ++pos.column;
        else if (pos.line < lastLine)
            pos = {pos.line + 1, 0};
    } else if (is(Key::MoveToPreviousChar, Key::SelectPreviousChar)) {
        if (pos.column > 0)
            --pos.column;
        else if (pos.line > 0)
            pos = {pos.line - 1, lineLength(pos.line - 1)};
    } else if (is(Key::MoveToNextWord, Key::SelectNextWord)) {
        // At a line's end the step goes only to the start of the next line, even if that starts
        // with blanks.
        if (pos.column >= lineLength(pos.line) && pos.line < lastLine)
            return {pos.line + 1, 0};
        // In "min  mid", column 0 goes to the word's end at 3 and then over the two blanks to 5.
        // The previous-word branch goes the same way back, from 5 to 3 to 0.
        pos = wordEnd(pos);
        while (pos.column < lineLength(pos.line) && !isWordChar(textCharAt(pos.line, pos.column)))
            ++pos.column;
    } else if (is(Key::MoveToPreviousWord, Key::SelectPreviousWord)) {
        if (pos.column == 0 && pos.line > 0)
            return {pos.line - 1, lineLength(pos.line - 1)};
        while (pos.column > 0 && !isWordChar(textCharAt(pos.line, pos.column - 1)))
            --pos.column;
        pos = wordStart(pos);
    } else if (is(Key::MoveToNextLine, Key::SelectNextLine)) {
        // The target may lie outside the text; moveCursor() clamps it. With a wanted column of 60,
        // a line of 20 characters puts the cursor at 20, and the next long line brings it back to
        // 60.
        pos = {pos.line + 1, m_wantedColumn};
    } else if (is(Key::MoveToPreviousLine, Key::SelectPreviousLine)) {
        pos = {pos.line - 1, m_wantedColumn};
    } else if (is(Key::MoveToNextPage, Key::SelectNextPage)) {
        pos = {pos.line + page, m_wantedColumn};
    } else if (is(Key::MoveToPreviousPage, Key::SelectPreviousPage)) {
        pos = {pos.line - page, m_wantedColumn};
    } else if (is(Key::MoveToStartOfLine, Key::SelectStartOfLine)) {
        pos.column = 0;
    } else if (is(Key::MoveToEndOfLine, Key::SelectEndOfLine)) {
        pos.column = lineLength(pos.line);
    } else if (is(Key::MoveToStartOfDocument, Key::SelectStartOfDocument)) {
        pos = {0, 0};
    } else if (is(Key::MoveToEndOfDocument, Key::SelectEndOfDocument)) {
        pos = {lastLine, lineLength(lastLine)};
    } else {
        handled = false;
    }
    return pos;
}

// The view's own keys win over window shortcuts on the same keys while it has the focus.
bool CaptureView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        for (const auto standard : {QKeySequence::Copy, QKeySequence::SelectAll, QKeySequence::Find,
                                    QKeySequence::FindNext, QKeySequence::FindPrevious}) {
            if (key->matches(standard)) {
                // Accepting the override makes Qt deliver the key as an ordinary key press, which
                // keyPressEvent() then handles, instead of triggering the shortcut.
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
        hideFindBar();
    } else {
        bool handled = false;
        const CapturePos target = moved(event, handled);
        if (!handled) {
            // Returns before accept() below, so that the base class decides whether the key
            // travels on to the parent.
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        const bool vertical = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                              event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
        // The page turns with the cursor, which keeps its place on the screen.
        if (event->key() == Qt::Key_PageDown)
            setTopLine(topLine() + visibleLines());
        else if (event->key() == Qt::Key_PageUp)
            setTopLine(topLine() - visibleLines());
        moveCursor(target, event->modifiers() & Qt::ShiftModifier);
        if (!vertical)
            m_wantedColumn = m_cursor.column;
    }
    event->accept();
}

// --- mouse ------------------------------------------------------------------------------------

CapturePos CaptureView::positionAt(QPoint point) const
{
    // Rounded down, not towards zero: a drag just above the viewport must give row -1, not row 0.
    const qint64 row =
        static_cast<qint64>(std::floor(static_cast<qreal>(point.y()) / m_lineHeight));
    const qint64 line = topLine() + row;
    // Rounds to the nearest gap between characters. With columns 6.6 wide, x = 9 gives column 1
    // and x = 10 gives column 2, so the right half of a character selects the place after it.
    const qint64 column =
        leftColumn() + static_cast<qint64>(std::lround(point.x() / m_columnWidth));
    // Below the text the end of the last line is meant, whatever x is: the huge column is clamped
    // to that line's length.
    if (line >= lineCount() && lineCount() > 0)
        return clamped({lineCount() - 1, LLONG_MAX / 2});
    return clamped({line, column});
}

void CaptureView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    moveCursor(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    m_wantedColumn = m_cursor.column;
    m_dragging = true;
}

void CaptureView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const QPoint point = event->position().toPoint();
    moveCursor(positionAt(point), true);
    m_wantedColumn = m_cursor.column;
    // The timer is started only when idle, since restarting it on every move would keep pushing
    // back the next scroll step.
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
    // Both ends grow from the same place, so a double click away from any word selects nothing.
    // The first click's release has already ended the drag, so moving the mouse now does not
    // change the selection.
    const CapturePos pos = positionAt(event->position().toPoint());
    select(wordStart(pos), wordEnd(pos));
}

// While a drag holds the mouse outside the text, the view keeps scrolling towards it.
void CaptureView::dragScroll()
{
    // Asked from the system because a mouse held still outside the view sends no move events.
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
    // However far away the mouse is, the cursor goes at most just past the edge: y = -200 becomes
    // -1, which is row -1, one line above the new top line.
    const QPoint inside(std::clamp(point.x(), area.left(), area.right() + 1),
                        std::clamp(point.y(), area.top() - 1, area.bottom() + 1));
    // Set directly, since moveCursor() would scroll again through ensureVisible() on top of the
    // single step taken above.
    m_cursor = positionAt(inside);
    viewport()->update();
}

void CaptureView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copyAction = menu.addAction(tr("&Copy"), this, &CaptureView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu.addAction(tr("Select &All"), this, &CaptureView::selectAll)
        ->setShortcut(QKeySequence::SelectAll);
    menu.addSeparator();
    menu.addAction(tr("&Find..."), this, &CaptureView::showFindBar)
        ->setShortcut(QKeySequence::Find);
    menu.exec(event->globalPos());
}

// --- find -------------------------------------------------------------------------------------

void CaptureView::showFindBar()
{
    if (m_findBar->isHidden()) {
        m_findBar->show();
        placeFindBar();
    }
    m_findBar->activate();
}

void CaptureView::hideFindBar()
{
    // Hidden first, as placeFindBar() reads that state to give the top margin back to the text.
    m_findBar->hide();
    placeFindBar();
    setFocus(Qt::OtherFocusReason);
}

void CaptureView::findFromBar(bool backward)
{
    // Find next and previous also work as keys in the view: with no search text in an open bar,
    // they open or focus the bar instead of searching.
    if (m_findBar->isHidden() || m_findBar->text().isEmpty()) {
        showFindBar();
        return;
    }
    const auto match = search(m_findBar->text(), backward, m_findBar->matchCase());
    if (!match) {
        m_findBar->setStatus(tr("Not found"));
        return;
    }
    m_findBar->setStatus(match->wrapped ? tr("Search wrapped") : QString());
    showMatch(*match);
}

bool CaptureView::find(const QString& text, bool backward, bool matchCase)
{
    // Searches independently of the find bar and its status. Without a match the selection and
    // scroll position stay as they are.
    const auto match = search(text, backward, matchCase);
    if (match)
        showMatch(*match);
    return match.has_value();
}

std::optional<CaptureView::Match> CaptureView::search(const QString& text, bool backward,
                                                      bool matchCase) const
{
    if (text.isEmpty() || lineCount() == 0)
        return std::nullopt;
    return m_text ? findInCapture(text, backward, matchCase)
                  : findInLines(text, backward, matchCase);
}

// Selects a match and brings it into sight, its line in the middle when it was out of sight.
void CaptureView::showMatch(const Match& match)
{
    m_anchor = match.start;
    m_cursor = match.end;
    m_wantedColumn = m_cursor.column;
    // The end goes first and the start last, so when a match is wider than the view its beginning
    // is what remains in sight.
    ensureVisible(match.end, true);
    ensureVisible(match.start);
    viewport()->update();
}

std::optional<CaptureView::Match> CaptureView::findInCapture(const QString& text, bool backward,
                                                             bool matchCase) const
{
    const auto needle = windows1252::encode(text);
    if (!needle) // a character no capture byte shows
        return std::nullopt;
    const corvane::CaptureSearch search(*needle,
                                        matchCase ? nullptr : &windows1252::lowerCaseBytes());
    const std::string_view bytes = m_text->bytes();
    auto posOf = [&](std::size_t offset) {
        const corvane::LinePosition p = corvane::linePosition(*m_text, offset);
        return CapturePos{static_cast<qint64>(p.line), static_cast<qint64>(p.column)};
    };
    // Starts at the far edge of the selection in the search direction, so repeating a search moves
    // on from the match it selected last.
    const std::size_t from = byteOffset(backward ? selectionStart() : selectionEnd());
    const std::size_t found =
        backward ? search.previousWrapped(bytes, from) : search.nextWrapped(bytes, from);
    if (found == corvane::CaptureSearch::npos)
        return std::nullopt;
    // Whether the search wrapped follows from the offsets alone. With 40 to 45 selected, a forward
    // hit at 12 lies before 45 and a backward hit at 90 lies after 40, so both have wrapped.
    const bool wrapped = backward ? found >= from : found < from;
    return Match{posOf(found), posOf(found + needle->size()), wrapped};
}

std::optional<CaptureView::Match> CaptureView::findInLines(const QString& text, bool backward,
                                                           bool matchCase) const
{
    const QString all = m_lines.join(u'\n');
    auto offsetOf = [&](CapturePos pos) {
        qint64 offset = 0;
        for (qint64 line = 0; line < pos.line; ++line)
            offset += m_lines[line].size() + 1;
        return offset + pos.column;
    };
    auto posOf = [&](qint64 offset) {
        CapturePos pos;
        while (pos.line + 1 < m_lines.size() && offset > m_lines[pos.line].size()) {
            offset -= m_lines[pos.line].size() + 1;
            ++pos.line;
        }
        pos.column = offset;
        return clamped(pos);
    };
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qint64 from = backward ? offsetOf(selectionStart()) : offsetOf(selectionEnd());
    qint64 found = -1;
    bool wrapped = false;
    if (backward) {
        // At offset 0 nothing can start earlier, and from - 1 would be -1, which Qt takes as a
        // search from the end; that is left to the wrapped attempt below.
        found = from > 0 ? all.lastIndexOf(text, from - 1, cs) : -1;
        if (found < 0) {
            found = all.lastIndexOf(text, -1, cs);
            wrapped = true;
        }
    } else {
        found = all.indexOf(text, from, cs);
        if (found < 0) {
            // The second attempt covers the whole text again, so a sole match that is already
            // selected is found once more and reported as wrapped.
            found = all.indexOf(text, 0, cs);
            wrapped = true;
        }
    }
    if (found < 0)
        return std::nullopt;
    return Match{posOf(found), posOf(found + text.size()), wrapped};
}
