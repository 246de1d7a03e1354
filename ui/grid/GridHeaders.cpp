#include "GridHeaders.h"

#include <QPainter>
#include <QPolygon>
#include <qdrawutil.h>

namespace corvane::ui {

namespace {

void drawRaisedCell(QPainter* painter, const QRect& rect, const QPalette& palette,
                    const QColor& face)
{
    const QBrush fill(face);
    qDrawShadePanel(painter, rect, palette, false, 1, &fill);
}

} // namespace

ColumnHeadView::ColumnHeadView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void ColumnHeadView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    drawRaisedCell(painter, rect, palette(), Qt::yellow);
    const QString text =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    const QRect textRect = rect.adjusted(2, 1, -2, -1);
    constexpr int flags = Qt::AlignCenter | Qt::TextWordWrap;
    painter->setFont(font());
    painter->setPen(palette().color(QPalette::Light)); // the raised look: a light edge
    painter->drawText(textRect.translated(-1, -1), flags, text);
    painter->setPen(Qt::black);
    painter->drawText(textRect, flags, text);
    painter->restore();
}

RowIndicatorView::RowIndicatorView(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
}

void RowIndicatorView::setCurrentRow(int row)
{
    if (m_currentRow == row)
        return;
    m_currentRow = row;
    viewport()->update();
}

void RowIndicatorView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid() || rect.bottom() >= viewport()->height())
        return; // whole rows only, as the grid
    painter->save();
    drawRaisedCell(painter, rect, palette(), palette().color(QPalette::Button));
    if (logicalIndex == m_currentRow) {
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
