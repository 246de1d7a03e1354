#pragma once

#include <QHeaderView>

namespace corvane::ui {

// `celColumnHead`: the grid's heading row. Yellow, raised, the headings in bold black with a
// raised look, word-wrapped and centred. The row is `layoutHeight` high, and higher where a
// heading's wrapped lines need more at the header's font and the columns' widths: a face taller
// than the one the grid is drawn for must not cut the two-line headings.
class ColumnHeadView : public QHeaderView
{
    Q_OBJECT

public:
    explicit ColumnHeadView(int layoutHeight, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // The height the headings need: at least the layout height.
    int neededHeight() const;

protected:
    bool event(QEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void fitHeight();

    const int m_layoutHeight;
};

// The row indicator column: a raised button-face cell per row, with a small triangle on the
// current row.
class RowIndicatorView : public QHeaderView
{
    Q_OBJECT

public:
    explicit RowIndicatorView(QWidget* parent = nullptr);

    void setCurrentRow(int row);
    int currentRow() const { return m_currentRow; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int m_currentRow = -1;
};

} // namespace corvane::ui
