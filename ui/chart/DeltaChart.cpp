/*
 * Shows a table model's rows as a chart and keeps it current. Model signals only mark the bars
 * stale and ask for a repaint; chartData rebuilds them when they are next needed. The average and
 * message setters change the same m_data directly, without touching the bars. Painting and
 * tooltips each compute a layout from the current data, size and font, so both work with the same
 * geometry.
 */
#include "DeltaChart.h"

#include "ChartPainter.h"

#include <QAbstractItemModel>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace corvane::ui {

DeltaChart::DeltaChart(QWidget* parent) : QWidget(parent)
{
    // Qt fills the widget with the Base colour before paintEvent, so the chart starts on white
    // whatever the desktop's colours are.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
}

void DeltaChart::setModel(QAbstractItemModel* model)
{
    // Without this, a replaced model would go on marking the bars stale, and setting the same
    // model twice would connect it twice.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (model) {
        // Every change the grid sees: a tick reaching the table, a load, an emptied table.
        connect(model, &QAbstractItemModel::modelReset, this, &DeltaChart::rowsChanged);
        connect(model, &QAbstractItemModel::rowsInserted, this, &DeltaChart::rowsChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &DeltaChart::rowsChanged);
        connect(model, &QAbstractItemModel::dataChanged, this, &DeltaChart::rowsChanged);
        // The Deltas of a table compared with come and go as a column.
        connect(model, &QAbstractItemModel::columnsInserted, this, &DeltaChart::rowsChanged);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &DeltaChart::rowsChanged);
    }
    // Also runs for a null model, which empties the chart.
    rowsChanged();
}

void DeltaChart::setAverage(std::optional<std::int32_t> average)
{
    if (m_data.average == average)
        return;
    m_data.average = average;
    update();
}

void DeltaChart::setAverageBefore(std::optional<std::int32_t> average)
{
    if (m_data.averageBefore == average)
        return;
    m_data.averageBefore = average;
    update();
}

void DeltaChart::setMessage(const QStringList& lines)
{
    if (m_data.message == lines)
        return;
    m_data.message = lines;
    update();
}

// Cheap enough for a burst of signals: a hundred changes before the next paint set one flag, and
// Qt merges the update requests.
void DeltaChart::rowsChanged()
{
    m_barsStale = true;
    update();
}

const ChartData& DeltaChart::chartData() const
{
    // The members are mutable so that this const getter can refill the bars. The returned
    // reference shows later changes too.
    if (m_barsStale) {
        m_data.bars = m_model ? chartBarsFrom(*m_model) : std::vector<ChartBar>();
        m_barsStale = false;
    }
    return m_data;
}

ChartLayout DeltaChart::chartLayout() const
{
    return layoutChart(chartData(), QRectF(rect()), QFontMetricsF(font(), this));
}

void DeltaChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    paintChart(painter, chartLayout());
}

bool DeltaChart::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const ChartLayout layout = chartLayout();
        const int bar = layout.barAt(help->pos());
        if (bar < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // barAt gives an index into the layout's bars; `row` leads from there to the data's
            // bars. The column passed as the tip's area makes the tip vanish once the pointer
            // leaves that slot.
            const ChartLayout::Bar& hit = layout.bars[static_cast<std::size_t>(bar)];
            QToolTip::showText(help->globalPos(), chartBarTip(chartData().bars[hit.row]), this,
                               hit.column.toAlignedRect());
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace corvane::ui
