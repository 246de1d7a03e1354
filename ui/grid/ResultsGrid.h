#pragma once

#include <QTableView>

namespace corvane::ui {
class CheckCellDelegate;
class ColumnHeadView;
class NumberCellDelegate;
class RowIndicatorView;
} // namespace corvane::ui

// `grdResults`: the slot table as a grid. Seven columns with fixed headings, widths and
// cells; only the Select check boxes can be changed. Ctrl+C copies the selected rows (all rows
// when none is selected) as tab-separated text with the headings.
class ResultsGrid : public QTableView
{
    Q_OBJECT

public:
    explicit ResultsGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // The fixed column widths. A column is widened when a value of a new row would not fit in it
    // whole (a value wider than the column's mask is shown whole, never cut).
    static int designWidth(int column);

    // The rows as the clipboard gets them.
    QString copyText() const;
    void copyToClipboard() const;

    corvane::ui::ColumnHeadView* celColumnHead;
    corvane::ui::RowIndicatorView* rowIndicator;
    corvane::ui::CheckCellDelegate* celCheck;
    corvane::ui::NumberCellDelegate* celWord;
    corvane::ui::NumberCellDelegate* celSingle;
    corvane::ui::NumberCellDelegate* celHex;

protected:
    void fitColumnsToRows(int first, int last);
    void keyPressEvent(QKeyEvent* event) override;
    // Whole rows only: a row cut by the bottom edge is left blank until scrolled into view.
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};
