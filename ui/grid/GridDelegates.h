#pragma once

#include <QColor>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

class QKeyEvent;

namespace corvane::ui {

// The focused cell and a cell being edited.
inline const QColor moneyGreen{0xC0, 0xDC, 0xC0};

// The check box the Select cell shows while it is being edited. It toggles on a click or the
// space bar and leaves every other key to the grid, so the arrow keys still move the current
// cell.
class SelectEditor : public QWidget
{
    Q_OBJECT

public:
    explicit SelectEditor(QWidget* parent = nullptr);

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    // The user's click or key: flips the box and says so (toggled).
    void toggle();

signals:
    void toggled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_checked = false;
    bool m_pressed = false;
};

// Draws a check box centred on `rect`.
void drawCheckBox(QPainter* painter, const QWidget* widget, const QRect& rect, bool checked);

// `celCheck`: the Select column. A check box on the info-tip background; its editor hands the
// new value to the model at each click or space bar, so the results always count the ticks
// the grid shows. Leaving the cell commits too, which then finds nothing changed.
class CheckCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    // An editor the view closes (hides) itself is not committed again on losing focus.
    bool eventFilter(QObject* object, QEvent* event) override;
    // A click that moved the current cell onto a Select cell opened the editor there; its
    // release, which the grid receives, toggles that editor so one click ticks. A click on
    // the current cell's box while no editor is open ticks the table directly.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private slots:
    void commitToggledEditor();

private:
    // Tab or Shift+Tab in the editor: the focus goes on to the control after (before) the
    // grid. False when the editor lies in no item view.
    static bool passFocusOn(QWidget* editor, const QKeyEvent& key);

private:
    mutable QPointer<SelectEditor> m_editor;
    mutable QPersistentModelIndex m_editorIndex;
};

// `celWord`, `celSingle`, `celHex`: read-only numbers, centred on the button-face background,
// shown whole however wide.
class NumberCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace corvane::ui
