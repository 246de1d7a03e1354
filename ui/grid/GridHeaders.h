#pragma once

#include <QHeaderView>

namespace corvane::ui {

// `celColumnHead`: the grid's heading row. Yellow, raised, the headings in bold black with a
// raised look, word-wrapped and centred.
class ColumnHeadView : public QHeaderView
{
    Q_OBJECT

public:
    explicit ColumnHeadView(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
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
