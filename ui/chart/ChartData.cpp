/*
 * Turns the rows of the results grid's model, in model order, into chart bars, reading the
 * edit-role values of the cells.
 */
#include "ChartData.h"

#include "SlotTableModel.h"

namespace corvane::ui {

std::vector<ChartBar> chartBarsFrom(const QAbstractItemModel& model)
{
    auto field = [&model](int row, int column) {
        return model.index(row, column).data(Qt::EditRole);
    };
    std::vector<ChartBar> bars;
    const int rows = model.rowCount();
    bars.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        ChartBar bar;
        bar.ticked = field(row, SlotTableModel::Select).toBool();
        bar.slot = field(row, SlotTableModel::Slot).toInt();
        bar.calc = field(row, SlotTableModel::Calc).toInt();
        bar.meas = field(row, SlotTableModel::Meas).toInt();
        bar.delta = field(row, SlotTableModel::Delta).toInt();
        // A model may end before this column, and a cell in it may hold nothing. Both leave
        // `before` empty, which differs from 0: the layout gives an earlier Delta of 0 an outline.
        if (model.columnCount() > SlotTableModel::DeltaBefore) {
            if (const QVariant before = field(row, SlotTableModel::DeltaBefore); before.isValid())
                bar.before = before.toInt();
        }
        bars.push_back(bar);
    }
    return bars;
}

} // namespace corvane::ui
