#pragma once

#include "ChartData.h"

#include <QFontMetricsF>
#include <QRectF>
#include <QString>

#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

namespace corvane::ui {

// The delta axis: from `low` to `high` in whole `step`s.
struct ChartAxis
{
    double low = -1;
    double high = 1;
    double step = 1;
    // Fitted to the bulk of the deltas: a few far-off values lie beyond it and are drawn cut.
    bool cut = false;
};

// A value the axis cannot hold is drawn at the edge it passes.
enum class Overflow
{
    None,
    Above,
    Below
};

// At most this many times the span of the bulk of the values may the whole span be before the
// far-off values are cut: the bulk keeps at least an eighth of the chart's height.
inline constexpr double chartCutRatio = 8;

// The axis for `data` with at most `maxSteps` steps of 1, 2 or 5 times a power of ten. It holds
// zero, the deltas and the average, unless a few deltas lie far from the others (more than six
// median absolute deviations from the median) and the whole range would be more than
// `chartCutRatio` times the others' range: then it holds the others, and the far-off bars are
// cut at the edge with their value written.
ChartAxis fitChartAxis(const ChartData& data, int maxSteps);

// The side of a zero delta's square, in screen pixels (`ChartLayout::unit`): wide enough to
// show hollow, and never wider than the slot's column.
inline constexpr double chartZeroSide = 9;

// The chart's geometry in one rectangle, for the screen or a page: every position a painter
// needs, and the texts. Lengths are in the device's units; `unit` is one screen pixel there.
struct ChartLayout
{
    struct Bar
    {
        std::size_t row = 0; // in ChartData::bars
        QRectF rect;         // the bar, from the zero line to its value (or the cut edge)
        QRectF column;       // the slot's whole column, for pointing at it
        bool solid = false;  // ticked
        // A zero delta has no bar to fill or leave hollow: `rect` is then a small square
        // across the zero line, drawn over the axis and the average line.
        bool zero = false;
        Overflow overflow = Overflow::None;
        QString valueText; // written beside a cut bar
        QRectF valueRect;
        QString slotText; // under the bar, when there is room
        QRectF slotRect;
        bool slotShown = false;
        // The Delta of the table compared with, as an outline beside the bar.
        std::optional<QRectF> beforeRect;
    };
    struct Tick
    {
        double value = 0;
        double y = 0;
        QString text;
        QRectF textRect;
    };
    struct Average
    {
        double y = 0;
        Overflow overflow = Overflow::None;
        QString text;
        QRectF textRect;
    };

    QRectF area;
    QRectF plot;
    double unit = 1;
    ChartAxis axis;
    double zeroY = 0;
    std::vector<Bar> bars;
    std::vector<Tick> ticks;
    std::optional<Average> average;
    std::optional<Average> averageBefore; // of the table compared with
    QString title;
    QRectF titleRect;
    QString tickedText;
    QRectF tickedRect; // text; the swatch lies left of it
    QString untickedText;
    QRectF untickedRect;
    QStringList message;
    std::vector<QRectF> messageRects;

    double yOf(double value) const;
    // Index into `bars` of the slot column at `point`, or -1.
    int barAt(const QPointF& point) const;
    // Every text's rectangle, for checking that none is cut or overlaps another.
    std::vector<QRectF> textRects() const;
};

// Lays out the rows [first, first + count) of `data` in `area`, with the texts measured by
// `metrics`. `axis` shares one axis between several strips of one chart; without it the axis
// is fitted to all the rows.
ChartLayout layoutChart(const ChartData& data, const QRectF& area, const QFontMetricsF& metrics,
                        std::size_t first = 0,
                        std::size_t count = std::numeric_limits<std::size_t>::max(),
                        std::optional<ChartAxis> axis = std::nullopt);

// The text of a bar's tooltip: slot, calculated, measured and delta.
QString chartBarTip(const ChartBar& bar);

} // namespace corvane::ui
