#include "ChartLayout.h"

#include <algorithm>
#include <cmath>

namespace corvane::ui {

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Range
{
    double low = 0; // zero is always on the axis: bars stand on it
    double high = 0;

    void add(double value)
    {
        low = std::min(low, value);
        high = std::max(high, value);
    }
    double span() const { return high - low; }
};

// The smallest step of 1, 2 or 5 times a power of ten (at least 1: deltas are whole numbers)
// that covers `range` in at most `maxSteps` whole steps.
ChartAxis roundAxis(const Range& range, int maxSteps)
{
    maxSteps = std::max(maxSteps, 2); // an all-zero range takes one step either side
    // A little room beyond the longest bars, so neither they nor the average line lie on the
    // frame.
    Range padded = range;
    const double room = range.span() * 0.04;
    if (padded.low < 0)
        padded.low -= room;
    if (padded.high > 0)
        padded.high += room;
    double magnitude = 1;
    for (;;) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            const double step = factor * magnitude;
            double low = std::floor(padded.low / step) * step;
            double high = std::ceil(padded.high / step) * step;
            if (low == high) { // all deltas zero: one step either side
                low -= step;
                high += step;
            }
            // Beyond 32-bit deltas the steps stop growing: the range always fits by then.
            if ((high - low) / step <= maxSteps + 1e-9 || magnitude > 1e12)
                return {low, high, step, false};
        }
        magnitude *= 10;
    }
}

QString number(double value)
{
    return QString::number(static_cast<long long>(std::llround(value)));
}

// A rectangle of `size` centred on x, kept inside [left, right].
QRectF centredWithin(double x, double top, const QSizeF& size, double left, double right)
{
    double l = x - size.width() / 2;
    l = std::clamp(l, left, std::max(left, right - size.width()));
    return {l, top, size.width(), size.height()};
}

// Where a value stands on the axis: at the edge it passes, if it passes one.
struct OnAxis
{
    double value;
    Overflow overflow;
};

OnAxis onAxis(double value, const ChartAxis& axis)
{
    if (value > axis.high)
        return {axis.high, Overflow::Above};
    if (value < axis.low)
        return {axis.low, Overflow::Below};
    return {value, Overflow::None};
}

} // namespace

ChartAxis fitChartAxis(const ChartData& data, int maxSteps)
{
    // The Deltas of a table compared with, and its average, count as the bars' do.
    std::vector<double> deltas;
    for (const ChartBar& bar : data.bars) {
        deltas.push_back(bar.delta);
        if (bar.before)
            deltas.push_back(*bar.before);
    }
    std::vector<double> averages;
    for (const std::optional<std::int32_t>& average : {data.average, data.averageBefore})
        if (average && !data.bars.empty())
            averages.push_back(*average);
    Range all;
    for (const double value : deltas)
        all.add(value);
    for (const double average : averages)
        all.add(average);
    if (data.bars.size() < 3)
        return roundAxis(all, maxSteps);

    // The bulk: values within six median absolute deviations of the median. With fewer than
    // three rows nothing stands out from "the others".
    const double middle = median(deltas);
    std::vector<double> deviations;
    for (const double delta : deltas)
        deviations.push_back(std::abs(delta - middle));
    const double fence = 6 * std::max(median(deviations), 1.0);
    Range bulk;
    for (const double delta : deltas)
        if (std::abs(delta - middle) <= fence)
            bulk.add(delta);
    for (const double average : averages)
        if (std::abs(average - middle) <= fence)
            bulk.add(average);

    if (bulk.span() == 0 || all.span() <= chartCutRatio * bulk.span())
        return roundAxis(all, maxSteps);
    ChartAxis axis = roundAxis(bulk, maxSteps);
    axis.cut = true;
    return axis;
}

double ChartLayout::yOf(double value) const
{
    return plot.top() + (axis.high - value) / (axis.high - axis.low) * plot.height();
}

int ChartLayout::barAt(const QPointF& point) const
{
    for (std::size_t i = 0; i < bars.size(); ++i)
        if (bars[i].column.contains(point))
            return static_cast<int>(i);
    return -1;
}

std::vector<QRectF> ChartLayout::textRects() const
{
    std::vector<QRectF> rects{titleRect, tickedRect, untickedRect};
    for (const Tick& tick : ticks)
        rects.push_back(tick.textRect);
    for (const Bar& bar : bars) {
        if (bar.slotShown)
            rects.push_back(bar.slotRect);
        if (!bar.valueText.isEmpty())
            rects.push_back(bar.valueRect);
    }
    if (average)
        rects.push_back(average->textRect);
    if (averageBefore)
        rects.push_back(averageBefore->textRect);
    rects.insert(rects.end(), messageRects.begin(), messageRects.end());
    return rects;
}

ChartLayout layoutChart(const ChartData& data, const QRectF& area, const QFontMetricsF& metrics,
                        std::size_t first, std::size_t count, std::optional<ChartAxis> axis)
{
    ChartLayout layout;
    layout.area = area;
    const double lineHeight = metrics.height();
    const double unit = std::max(1.0, lineHeight / 13);
    layout.unit = unit;
    const double gap = 4 * unit;
    first = std::min(first, data.bars.size());
    count = std::min(count, data.bars.size() - first);
    auto textSize = [&metrics](const QString& text) {
        return QSizeF(std::ceil(metrics.horizontalAdvance(text)), metrics.height());
    };

    // Heading row: the title on the left, the legend on the right.
    const double top = area.top() + gap / 2;
    layout.title = QStringLiteral("Delta (M-C) by slot");
    layout.titleRect = QRectF(QPointF(area.left() + gap, top), textSize(layout.title));
    layout.untickedText = QStringLiteral("not ticked");
    layout.tickedText = QStringLiteral("ticked");
    const double swatch = lineHeight * 0.7 + gap;
    layout.untickedRect =
        QRectF(QPointF(area.right() - gap - textSize(layout.untickedText).width(), top),
               textSize(layout.untickedText));
    layout.tickedRect = QRectF(
        QPointF(layout.untickedRect.left() - swatch - 3 * gap - textSize(layout.tickedText).width(),
                top),
        textSize(layout.tickedText));

    const double plotTop = top + lineHeight + gap + lineHeight / 2;
    const double plotBottom = area.bottom() - gap / 2 - lineHeight - gap / 2;
    const double plotHeight = std::max(plotBottom - plotTop, 1.0);
    // Steps at least two text lines apart.
    const int maxSteps = std::max(1, static_cast<int>(plotHeight / (2 * lineHeight)));
    layout.axis = axis ? *axis : fitChartAxis(data, maxSteps);

    double labelWidth = 0;
    if (count > 0) {
        for (double v = layout.axis.low; v <= layout.axis.high + layout.axis.step / 2;
             v += layout.axis.step)
            labelWidth = std::max(labelWidth, textSize(number(v)).width());
    }
    const double plotLeft = area.left() + gap + labelWidth + gap;
    const double plotRight = area.right() - gap;
    layout.plot = QRectF(QPointF(plotLeft, plotTop),
                         QPointF(std::max(plotRight, plotLeft + 1), plotTop + plotHeight));
    layout.zeroY = layout.yOf(0);

    if (count == 0) {
        // No bars: the frame alone, with the message in its middle, shortened to fit.
        layout.message = data.message;
        double y =
            layout.plot.center().y() - lineHeight * static_cast<double>(data.message.size()) / 2;
        for (QString& line : layout.message) {
            line = metrics.elidedText(line, Qt::ElideMiddle, layout.plot.width() - 2 * gap);
            layout.messageRects.push_back(centredWithin(layout.plot.center().x(), y, textSize(line),
                                                        layout.plot.left(), layout.plot.right()));
            y += lineHeight;
        }
        return layout;
    }

    const ChartAxis& a = layout.axis;
    for (double v = a.low; v <= a.high + a.step / 2; v += a.step) {
        ChartLayout::Tick tick;
        tick.value = v;
        tick.y = layout.yOf(v);
        tick.text = number(v);
        const QSizeF size = textSize(tick.text);
        tick.textRect = QRectF(plotLeft - gap - size.width(), tick.y - size.height() / 2,
                               size.width(), size.height());
        layout.ticks.push_back(tick);
    }

    // Bars: one column per row; a bar fills 70 % of it (all of it below 3 pixels).
    const double column = layout.plot.width() / static_cast<double>(count);
    const double barWidth =
        column < 3 * unit ? column : std::clamp(column * 0.7, unit, 4 * lineHeight);
    double slotWidth = 0;
    for (std::size_t i = first; i < first + count; ++i)
        slotWidth = std::max(slotWidth, textSize(QString::number(data.bars[i].slot)).width());
    // Slot numbers every 1, 2, 5, 10, ... slots, as often as they fit side by side.
    int every = 1;
    for (const int candidate : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}) {
        every = candidate;
        if (column * candidate >= slotWidth + 2 * gap)
            break;
    }
    const double labelTop = layout.plot.bottom() + gap / 2;
    double lastLabelRight = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < count; ++i) {
        const ChartBar& source = data.bars[first + i];
        ChartLayout::Bar bar;
        bar.row = first + i;
        bar.solid = source.ticked;
        const double left = layout.plot.left() + column * static_cast<double>(i);
        const double x = left + column / 2;
        bar.column = QRectF(left, layout.plot.top(), column, layout.plot.height());
        const OnAxis drawn = onAxis(source.delta, a);
        bar.overflow = drawn.overflow;
        const double y0 = layout.zeroY;
        // The bar and the earlier table's outline share the bar's width, side by side.
        const double barLeft = x - barWidth / 2;
        const double barRight = source.before ? x : x + barWidth / 2;
        if (source.delta == 0) {
            // No bar to fill or leave hollow: a square across the zero line, on whole pixels so
            // that its edges are as sharp as the bars'.
            bar.zero = true;
            const double side = std::min(chartZeroSide * unit, source.before ? column / 2 : column);
            const double centre = (barLeft + barRight) / 2;
            bar.rect = QRectF(std::round(centre - side / 2), std::round(y0 - side / 2), side, side);
        } else {
            double y1 = layout.yOf(drawn.value);
            // A delta too small to see still shows where its bar stands, on its own side.
            if (std::abs(y1 - y0) < 2 * unit)
                y1 = y0 + (source.delta < 0 ? 2 : -2) * unit;
            bar.rect =
                QRectF(QPointF(barLeft, std::min(y0, y1)), QPointF(barRight, std::max(y0, y1)));
        }
        if (source.before) {
            double yBefore = layout.yOf(onAxis(*source.before, a).value);
            if (std::abs(yBefore - y0) < 2 * unit)
                yBefore = y0 + (*source.before < 0 ? 2 : -2) * unit;
            bar.beforeRect = QRectF(QPointF(x, std::min(y0, yBefore)),
                                    QPointF(x + barWidth / 2, std::max(y0, yBefore)));
        }
        if (bar.overflow != Overflow::None) {
            bar.valueText = number(source.delta);
            const QSizeF size = textSize(bar.valueText);
            const double y = bar.overflow == Overflow::Above
                                 ? layout.plot.top() + 3 * gap
                                 : layout.plot.bottom() - 3 * gap - size.height();
            bar.valueRect =
                centredWithin(x, y, size, layout.plot.left() + unit, layout.plot.right() - unit);
        }
        bar.slotText = QString::number(source.slot);
        bar.slotRect =
            centredWithin(x, labelTop, textSize(bar.slotText), layout.plot.left(), area.right());
        const bool preferred = every == 1 || i == 0 || source.slot % every == 0;
        bar.slotShown = preferred && bar.slotRect.left() >= lastLabelRight + gap;
        if (bar.slotShown)
            lastLabelRight = bar.slotRect.right();
        layout.bars.push_back(bar);
    }

    const auto averageLine = [&](std::int32_t value, const QString& label, double below) {
        ChartLayout::Average average;
        const OnAxis drawn = onAxis(value, a);
        average.overflow = drawn.overflow;
        average.y = layout.yOf(drawn.value);
        average.text = QStringLiteral("%1 %2").arg(label).arg(value);
        if (average.overflow != Overflow::None)
            average.text += QStringLiteral(" (off the scale)");
        const QSizeF size = textSize(average.text);
        const double right = layout.plot.right() - gap;
        // Above the line when it fits inside the plot, else below it.
        double y = average.y - unit - size.height() - below;
        if (y < layout.plot.top() + unit)
            y = average.y + unit + below;
        average.textRect = QRectF(right - size.width(), y, size.width(), size.height());
        // Clear of the zero deltas' squares (all alike across the zero line), whose fill tells
        // whether they are ticked: above them when it fits, else below.
        for (const ChartLayout::Bar& bar : layout.bars) {
            if (!bar.zero || !bar.rect.intersects(average.textRect))
                continue;
            if (bar.rect.top() - unit - size.height() >= layout.plot.top() + unit)
                average.textRect.moveBottom(bar.rect.top() - unit);
            else
                average.textRect.moveTop(bar.rect.bottom() + unit);
        }
        return average;
    };
    if (data.average)
        layout.average = averageLine(*data.average, QStringLiteral("Average Delta"), 0);
    if (data.averageBefore) {
        // Its text keeps clear of the Average Delta's when the lines lie close.
        ChartLayout::Average before =
            averageLine(*data.averageBefore, QStringLiteral("As found: Average Delta"), 0);
        if (layout.average && before.textRect.intersects(layout.average->textRect))
            before = averageLine(*data.averageBefore, QStringLiteral("As found: Average Delta"),
                                 layout.average->textRect.height() + unit);
        layout.averageBefore = before;
    }
    return layout;
}

QString chartBarTip(const ChartBar& bar)
{
    return QStringLiteral("Slot %1\nCalculated %2\nMeasured %3\nDelta %4")
        .arg(bar.slot)
        .arg(bar.calc)
        .arg(bar.meas)
        .arg(bar.delta);
}

} // namespace corvane::ui
