#include "ResultsGrid.h"

#include "Fonts.h"
#include "GridDelegates.h"
#include "GridHeaders.h"
#include "SlotTableModel.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>

#include <array>
#include <set>

using corvane::ui::designFont;

namespace {

constexpr std::array<int, SlotTableModel::ColumnCount> columnWidths = {53, 46, 116, 116,
                                                                       74, 88, 74};
constexpr int headingHeight = 28;
constexpr int designRowHeight = 21;
constexpr int indicatorWidth = 15;

} // namespace

ResultsGrid::ResultsGrid(QWidget* parent)
    : QTableView(parent), celColumnHead(new corvane::ui::ColumnHeadView(this)),
      rowIndicator(new corvane::ui::RowIndicatorView(this)),
      celCheck(new corvane::ui::CheckCellDelegate(this)),
      celWord(new corvane::ui::NumberCellDelegate(this)),
      celSingle(new corvane::ui::NumberCellDelegate(this)),
      celHex(new corvane::ui::NumberCellDelegate(this))
{
    setFont(designFont(QStringLiteral("Arial"), 12));

    celColumnHead->setFont(designFont(QStringLiteral("Arial"), 12, true));
    celColumnHead->setFixedHeight(headingHeight);
    celColumnHead->setSectionResizeMode(QHeaderView::Interactive);
    celColumnHead->setStretchLastSection(false);
    setHorizontalHeader(celColumnHead);

    rowIndicator->setFixedWidth(indicatorWidth);
    rowIndicator->setMinimumSectionSize(designRowHeight);
    rowIndicator->setDefaultSectionSize(designRowHeight);
    rowIndicator->setSectionResizeMode(QHeaderView::Fixed);
    setVerticalHeader(rowIndicator);

    setItemDelegateForColumn(SlotTableModel::Select, celCheck);
    setItemDelegateForColumn(SlotTableModel::Slot, celWord);
    setItemDelegateForColumn(SlotTableModel::Calc, celWord);
    setItemDelegateForColumn(SlotTableModel::Meas, celWord);
    setItemDelegateForColumn(SlotTableModel::Thick, celSingle);
    setItemDelegateForColumn(SlotTableModel::Delta, celWord);
    setItemDelegateForColumn(SlotTableModel::Hex, celHex);

    // Moving onto a Select cell opens its check box; leaving the cell commits it.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::AnyKeyPressed);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ResultsGrid::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    for (int column = 0; column < SlotTableModel::ColumnCount; ++column)
        setColumnWidth(column, designWidth(column));
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this,
            [this] { rowIndicator->setCurrentRow(currentIndex().row()); });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { fitColumnsToRows(first, last); });
}

int ResultsGrid::designWidth(int column)
{
    return column >= 0 && column < SlotTableModel::ColumnCount
               ? columnWidths[static_cast<std::size_t>(column)]
               : 0;
}

void ResultsGrid::fitColumnsToRows(int first, int last)
{
    const QFontMetrics metrics(font());
    for (int column = SlotTableModel::Slot; column < SlotTableModel::ColumnCount; ++column) {
        int widest = 0;
        for (int row = first; row <= last; ++row)
            widest = std::max(
                widest, metrics.horizontalAdvance(model()->index(row, column).data().toString()));
        const int needed = widest + 8; // the cell's padding and the grid line
        if (needed > columnWidth(column))
            setColumnWidth(column, needed);
    }
}

QString ResultsGrid::copyText() const
{
    auto* table = qobject_cast<SlotTableModel*>(model());
    if (!table)
        return {};
    std::set<int> rows;
    if (selectionModel()) {
        for (const QModelIndex& index : selectionModel()->selectedIndexes())
            rows.insert(index.row());
    }
    if (rows.empty()) {
        for (int row = 0; row < table->rowCount(); ++row)
            rows.insert(row);
    }
    QStringList lines;
    QStringList cells;
    for (int column = 0; column < SlotTableModel::ColumnCount; ++column)
        cells << SlotTableModel::heading(column);
    lines << cells.join(u'\t');
    for (const int row : rows) {
        cells.clear();
        const bool select = table->index(row, SlotTableModel::Select).data(Qt::EditRole).toBool();
        for (int column = 0; column < SlotTableModel::ColumnCount; ++column) {
            cells << (column == SlotTableModel::Select
                          ? (select ? QStringLiteral("True") : QStringLiteral("False"))
                          : table->index(row, column).data().toString());
        }
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

void ResultsGrid::copyToClipboard() const
{
    QApplication::clipboard()->setText(copyText());
}

void ResultsGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copyToClipboard();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ResultsGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    const int height = viewport()->height();
    const int cut = rowAt(height - 1);
    if (cut < 0 || rowViewportPosition(cut) + rowHeight(cut) <= height)
        return;
    QPainter painter(viewport());
    painter.fillRect(QRect(0, rowViewportPosition(cut), viewport()->width(), height),
                     palette().color(QPalette::Base));
}

void ResultsGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    rowIndicator->setCurrentRow(current.row());
}
