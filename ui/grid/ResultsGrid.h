#pragma once

#include <QStringList>
#include <QTableView>

namespace corvane::ui {

class CheckCellDelegate;
class ColumnHeadView;
class NumberCellDelegate;
class RowIndicatorView;

// `grdResults`: the slot table as a grid. Seven columns with fixed headings, widths and
// cells; only the Select check boxes can be changed. Ctrl+C copies the selected rows (all rows
// when none is selected) as tab-separated text with the headings.
class ResultsGrid : public QTableView
{
    Q_OBJECT

public:
    explicit ResultsGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // The fixed column widths.
    static int fixedColumnWidth(int column);

    // Back to the fixed widths, then each column widened where a value of the rows would not
    // fit in it whole (a value wider than the column's mask is shown whole, never cut). The
    // window calls it once a capture has loaded, so every load starts from the fixed widths.
    void fitColumnsToRows();

    // The fixed widths beside the vertical scroll bar are a few pixels wider than the page at
    // the window's smallest width (how many depends on the system's frames and scroll bar).
    // Rather than scroll sideways for them, the last column (Hex, whose four digits leave it
    // the most room) gives up what is missing while the grid is shown, never below what its
    // heading and values need; a wider grid gives it back.
    void fitLastColumnToView();

    // Shown in red in the middle of the grid while it has no rows (a capture without a
    // mapping table); an empty list shows nothing.
    void setMessage(const QStringList& lines);
    QStringList message() const { return m_message; }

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
    void keyPressEvent(QKeyEvent* event) override;
    // Whole rows only: a row cut by the bottom edge is left blank until scrolled into view,
    // and the top row is never cut, not even when scrolled to the end.
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void showEvent(QShowEvent* event) override;

private:
    void keepTopRowWhole();
    void setLastColumnWidth(int width);

    void paintMessage();

    QStringList m_message;
    int m_lastColumnWidth = 0; // what the last column has when there is room
    int m_lastColumnNeeds = 0; // what its values need, from the rows of the last load
    bool m_fittingLastColumn = false;
};

} // namespace corvane::ui
