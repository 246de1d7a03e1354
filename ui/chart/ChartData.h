#pragma once

#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class QAbstractItemModel;

namespace corvane::ui {

// One row of the slot grid as the chart draws it.
struct ChartBar
{
    std::int32_t slot = 0;
    std::int32_t calc = 0;
    std::int32_t meas = 0;
    std::int32_t delta = 0;
    bool ticked = false;
    // The Delta of the table compared with for this slot number; nothing without one.
    std::optional<std::int32_t> before = std::nullopt;
};

// What the Chart page shows: the grid's rows in its order, the Average Delta the results show
// (none while the results are empty), and a message drawn instead of bars.
struct ChartData
{
    std::vector<ChartBar> bars;
    std::optional<std::int32_t> average;
    // The as-found Average Delta of the table compared with (nothing: none, or no average).
    std::optional<std::int32_t> averageBefore;
    QStringList message;
};

// The rows of the results grid's model (SlotTableModel columns), in its order.
std::vector<ChartBar> chartBarsFrom(const QAbstractItemModel& model);

} // namespace corvane::ui
