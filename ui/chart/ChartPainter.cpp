/*
 * Paints a finished ChartLayout, taking positions and texts from it and working out only small
 * details such as insets, break marks and legend swatches. paintChart sets the order, and the
 * helpers above it draw one bar, one zero square or one text. Later drawing covers earlier
 * drawing, so the order of the steps decides what stays visible. The helpers leave their own pen
 * and brush behind, so each step sets what it needs. No font is set here: the painter must already
 * carry the one the layout was measured with.
 */
#include "ChartPainter.h"

#include "ChartLayout.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane::ui {

namespace {

const QColor barColour(0x1f, 0x4e, 0x9a);
// An unticked bar too narrow for an outline.
const QColor paleColour(0xb8, 0xc8, 0xe6);
const QColor averageColour(0xb0, 0x1c, 0x1c);
const QColor gridColour(0xdd, 0xdd, 0xdd);
const QColor beforeColour(0xd0, 0x70, 0x00); // the table compared with
const QColor messageColour(Qt::red);

// Draws one non-zero bar, then cuts a break mark into it if its value passes the axis. Below three
// units of width, two outlines of one unit would leave less than one unit of white between them,
// so the bar is filled without an outline.
void drawBar(QPainter& painter, const ChartLayout::Bar& bar, double unit)
{
    painter.setPen(QPen(barColour, unit));
    // A column too narrow to show an outline shows an unticked bar pale instead.
    const bool narrow = bar.rect.width() < 3 * unit;
    QBrush fill = bar.solid ? QBrush(barColour) : QBrush(narrow ? paleColour : Qt::white);
    if (narrow)
        painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // The outline lies inside the bar, so a hollow bar is as wide as a solid one.
    const double inset = narrow ? 0 : unit / 2;
    // The pen is centred on the rectangle's edge, so half a unit of inset keeps the stroke inside:
    // with unit 1, a bar from 0 to 10 is stroked along 0.5 and 9.5 and covers 0 to 10.
    painter.drawRect(bar.rect.adjusted(inset, inset, -inset, -inset));

    if (bar.overflow == Overflow::None)
        return;
    // Break mark: a white gap with slanted edges across the bar near the cut edge.
    const double y =
        bar.overflow == Overflow::Above ? bar.rect.top() + 6 * unit : bar.rect.bottom() - 6 * unit;
    const double h = 2 * unit;
    // The gap is a parallelogram 2 units high that rises 2 units to the right. For a bar cut above
    // with top 100 and unit 1, y is 106: the left side runs from 108 to 106, the right side from
    // 106 to 104.
    QPainterPath gap;
    gap.moveTo(bar.rect.left() - unit, y + h);
    gap.lineTo(bar.rect.right() + unit, y);
    gap.lineTo(bar.rect.right() + unit, y - h);
    gap.lineTo(bar.rect.left() - unit, y);
    gap.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(gap);
    painter.setPen(QPen(barColour, unit));
    // The two slanted lines lie half a unit outside the gap, so their one-unit strokes border it
    // without narrowing it.
    painter.drawLine(QPointF(bar.rect.left() - 2 * unit, y + h + unit / 2),
                     QPointF(bar.rect.right() + 2 * unit, y + unit / 2));
    painter.drawLine(QPointF(bar.rect.left() - 2 * unit, y - unit / 2),
                     QPointF(bar.rect.right() + 2 * unit, y - h - unit / 2));
}

// A zero delta's square: filled rather than outlined, so that its corners stay square at any
// scale.
void drawZero(QPainter& painter, const ChartLayout::Bar& bar, double unit)
{
    painter.fillRect(bar.rect, barColour);
    if (bar.solid)
        return;
    // Same limit as in drawBar. When narrow, the pale fill covers the dark square completely;
    // otherwise a dark border one unit wide remains around the white.
    const bool narrow = bar.rect.width() < 3 * unit;
    painter.fillRect(narrow ? bar.rect : bar.rect.adjusted(unit, unit, -unit, -unit),
                     narrow ? paleColour : QColor(Qt::white));
}

void drawText(QPainter& painter, const QRectF& rect, const QString& text, const QColor& colour,
              bool background = false)
{
    // Slightly transparent white, so lines behind the text fade but do not vanish.
    if (background)
        painter.fillRect(rect.adjusted(-1, 0, 1, 0), QColor(255, 255, 255, 220));
    painter.setPen(colour);
    // The rectangle only centres the text; TextDontClip lets a text wider than it be drawn whole.
    painter.drawText(rect, Qt::AlignCenter | Qt::TextDontClip, text);
}

} // namespace

void paintChart(QPainter& painter, const ChartLayout& layout)
{
    // Paired with the restore at the end, so the caller gets its pen, brush and render hints back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const double unit = layout.unit;
    const QColor text(Qt::black);

    drawText(painter, layout.titleRect, layout.title, text);
    const double swatch = layout.titleRect.height() * 0.7;
    // The swatch ends 4 units left of the label and is centred on its height. With a title 20 high
    // it is 14 wide and starts 18 left of the label at unit 1.
    auto legend = [&](const QRectF& rect, const QString& label, bool solid) {
        const QRectF box(rect.left() - swatch - 4 * unit, rect.center().y() - swatch / 2, swatch,
                         swatch);
        painter.setPen(QPen(barColour, unit));
        painter.setBrush(solid ? QBrush(barColour) : QBrush(Qt::white));
        painter.drawRect(box);
        drawText(painter, rect, label, text);
    };
    legend(layout.tickedRect, layout.tickedText, true);
    legend(layout.untickedRect, layout.untickedText, false);

    painter.setPen(QPen(gridColour, unit));
    for (const ChartLayout::Tick& tick : layout.ticks) {
        painter.drawLine(QPointF(layout.plot.left(), tick.y), QPointF(layout.plot.right(), tick.y));
    }
    // A second pass, so that no grid line crosses a label already drawn.
    for (const ChartLayout::Tick& tick : layout.ticks)
        drawText(painter, tick.textRect, tick.text, text);

    for (const ChartLayout::Bar& bar : layout.bars) {
        if (!bar.zero)
            drawBar(painter, bar, unit);
    }
    // Outlines without a fill, drawn after the bars so that a bar beside them cannot hide them.
    painter.setPen(QPen(beforeColour, unit));
    painter.setBrush(Qt::NoBrush);
    for (const ChartLayout::Bar& bar : layout.bars) {
        if (bar.beforeRect)
            painter.drawRect(bar.beforeRect->adjusted(unit / 2, unit / 2, -unit / 2, -unit / 2));
    }
    if (!layout.bars.empty()) {
        painter.setPen(QPen(Qt::black, unit));
        painter.drawLine(QPointF(layout.plot.left(), layout.zeroY),
                         QPointF(layout.plot.right(), layout.zeroY));
    }
    // Texts follow the bars and the zero line. Only the value of a cut bar gets a backing, as it
    // may lie over grid lines.
    for (const ChartLayout::Bar& bar : layout.bars) {
        if (!bar.valueText.isEmpty())
            drawText(painter, bar.valueRect, bar.valueText, text, true);
        if (bar.slotShown)
            drawText(painter, bar.slotRect, bar.slotText, text);
    }

    const auto averageLine = [&](const ChartLayout::Average& average, const QColor& colour) {
        painter.setPen(QPen(colour, 2 * unit, Qt::DashLine));
        painter.drawLine(QPointF(layout.plot.left(), average.y),
                         QPointF(layout.plot.right(), average.y));
    };
    // The earlier average goes first: where both lines fall on the same height, the current one
    // stays on top.
    if (layout.averageBefore)
        averageLine(*layout.averageBefore, beforeColour);
    if (layout.average)
        averageLine(*layout.average, averageColour);
    // Over the zero line and the average lines, which would hide whether they are ticked.
    for (const ChartLayout::Bar& bar : layout.bars) {
        if (bar.zero)
            drawZero(painter, bar, unit);
    }
    // The labels come after both lines and the zero squares, so neither is drawn across them.
    if (layout.averageBefore)
        drawText(painter, layout.averageBefore->textRect, layout.averageBefore->text, beforeColour,
                 true);
    if (layout.average)
        drawText(painter, layout.average->textRect, layout.average->text, averageColour, true);

    painter.setPen(QPen(Qt::darkGray, unit));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(layout.plot);
    // messageRects runs parallel to message and must hold at least one rectangle for each line.
    for (qsizetype i = 0; i < layout.message.size(); ++i)
        drawText(painter, layout.messageRects[static_cast<std::size_t>(i)], layout.message[i],
                 messageColour);
    painter.restore();
}

} // namespace corvane::ui
