#pragma once

#include "ChartData.h"
#include "ChartLayout.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class QAbstractItemModel;

namespace corvane::ui {

// `chtDeltas`, the Chart page: one bar per row of the results grid's model for Delta (M-C),
// solid when ticked, hollow when not (a zero delta as a small square, alike), with the Average
// Delta as a line. It follows the model's changes; the window gives it the average and the
// no-data message. Pointing at a bar shows its slot, calculated, measured and delta.
class DeltaChart : public QWidget
{
    Q_OBJECT

public:
    explicit DeltaChart(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    // The Average Delta as the results show it; none while they are empty.
    void setAverage(std::optional<std::int32_t> average);
    // The as-found Average Delta of the table compared with; none without one.
    void setAverageBefore(std::optional<std::int32_t> average);
    // Shown in an empty chart, instead of bars.
    void setMessage(const QStringList& lines);

    // What is drawn now, and where.
    const ChartData& chartData() const;
    ChartLayout chartLayout() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rowsChanged();

    QAbstractItemModel* m_model = nullptr;
    mutable ChartData m_data;
    mutable bool m_barsStale = true;
};

} // namespace corvane::ui
