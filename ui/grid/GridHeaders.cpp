/*
 * Paints the grid's heading row and its row indicator column as raised cells. The heading row
 * measures its wrapped headings again when the model, a heading, a column width or the font
 * changes, and sets its fixed height to the result. The indicator column holds just the number of
 * the current row, which its owner sets, and repaints when that changes.
 */
#include "GridHeaders.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <qdrawutil.h>

#include <algorithm>

namespace corvane::ui {

namespace {

// The `false` asks for a raised panel rather than a sunken one, with a one-pixel edge around the
// filled face.
void drawRaisedCell(QPainter* painter, const QRect& rect, const QPalette& palette,
                    const QColor& face)
{
    const QBrush fill(face);
    qDrawShadePanel(painter, rect, palette, false, 1, &fill);
}

// A heading's text lies inside its raised cell, this far from the cell's edges.
constexpr int headingFlags = Qt::AlignCenter | Qt::TextWordWrap;
constexpr int headingPadX = 2;
constexpr int headingPadY = 1;

// A cell 53 wide and 28 high leaves 49 by 26 for the text.
QRect headingTextRect(const QRect& cell)
{
    return cell.adjusted(headingPadX, headingPadY, -headingPadX, -headingPadY);
}

} // namespace

ColumnHeadView::ColumnHeadView(int layoutHeight, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_layoutHeight(layoutHeight)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setFixedHeight(m_layoutHeight);
    // A narrower column may wrap its heading onto more lines, and a wider one may need fewer.
    connect(this, &QHeaderView::sectionResized, this, &ColumnHeadView::fitHeight);
}

void ColumnHeadView::setModel(QAbstractItemModel* model)
{
    QHeaderView::setModel(model);
    if (model)
        connect(model, &QAbstractItemModel::headerDataChanged, this, &ColumnHeadView::fitHeight);
    // Also right without a model: neededHeight() then gives the layout height.
    fitHeight();
}

// Lays out each heading at its column's width and takes the tallest. The start value is the lower
// limit, so the row shrinks back to the layout height once no heading needs more.
int ColumnHeadView::neededHeight() const
{
    const QFontMetrics metrics(font());
    int needed = m_layoutHeight;
    for (int section = 0; model() && section < count(); ++section) {
        const QString text = model()->headerData(section, orientation()).toString();
        // Uses the same side padding as the painting, so both wrap alike; at least 1, as a very
        // narrow column would give zero or less. The rectangle's height of 1 << 20 is only room
        // for the lines to run down.
        const int width = std::max(1, sectionSize(section) - 2 * headingPadX);
        const QRect lines = metrics.boundingRect(QRect(0, 0, width, 1 << 20), headingFlags, text);
        // The line boxes hold the face's room above the capitals and below the baseline, so
        // the lines may reach over the cell's one-pixel bevel at top and bottom.
        needed = std::max(needed, lines.height());
    }
    return needed;
}

bool ColumnHeadView::event(QEvent* event)
{
    // The base class handles the change first, so the measuring comes after its own work.
    const bool handled = QHeaderView::event(event);
    if (event->type() == QEvent::FontChange)
        fitHeight();
    return handled;
}

void ColumnHeadView::fitHeight()
{
    const int needed = neededHeight();
    // An unchanged height is left alone, which spares a new layout at each step of a column drag.
    if (height() != needed)
        setFixedHeight(needed);
}

void ColumnHeadView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    drawRaisedCell(painter, rect, palette(), Qt::yellow);
    const QString text =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    const QRect textRect = headingTextRect(rect);
    painter->setFont(font());
    painter->setPen(palette().color(QPalette::Light)); // the raised look: a light edge
    // The light copy goes one pixel up and left and must come first, so that the black text lies
    // over it.
    painter->drawText(textRect.translated(-1, -1), headingFlags, text);
    painter->setPen(Qt::black);
    painter->drawText(textRect, headingFlags, text);
    painter->restore();
}

RowIndicatorView::RowIndicatorView(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
}

void RowIndicatorView::setCurrentRow(int row)
{
    // -1 stands for no current row and matches no section, so no triangle is drawn.
    if (m_currentRow == row)
        return;
    m_currentRow = row;
    viewport()->update();
}

void RowIndicatorView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // bottom() is the last pixel inside the rectangle: in a viewport 100 high, a row from 79 to 99
    // is drawn and one from 84 to 104 is not.
    if (!rect.isValid() || rect.bottom() >= viewport()->height())
        return; // whole rows only, as the grid
    painter->save();
    drawRaisedCell(painter, rect, palette(), palette().color(QPalette::Button));
    if (logicalIndex == m_currentRow) {
        // The triangle points right: 4 pixels wide and 8 high about the cell's centre.
        const QPoint centre = rect.center();
        const QPolygon triangle({QPoint(centre.x() - 2, centre.y() - 4),
                                 QPoint(centre.x() + 2, centre.y()),
                                 QPoint(centre.x() - 2, centre.y() + 4)});
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::WindowText));
        painter->drawPolygon(triangle);
    }
    painter->restore();
}

} // namespace corvane::ui
