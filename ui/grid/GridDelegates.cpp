#include "GridDelegates.h"

#include "ErrorBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace corvane::ui {

namespace {

bool isFocusedCell(const QStyleOptionViewItem& option)
{
    return option.state & QStyle::State_HasFocus;
}

// The selected rows (for copying) are tinted; the focused cell is money green.
QColor cellBackground(const QStyleOptionViewItem& option, const QColor& base)
{
    if (isFocusedCell(option))
        return moneyGreen;
    if (option.state & QStyle::State_Selected) {
        QColor highlight = option.palette.color(QPalette::Highlight);
        highlight.setAlpha(70);
        const auto blend = [&](int b, int h) { return (b * (255 - 70) + h * 70) / 255; };
        return QColor(blend(base.red(), highlight.red()), blend(base.green(), highlight.green()),
                      blend(base.blue(), highlight.blue()));
    }
    return base;
}

} // namespace

void drawCheckBox(QPainter* painter, const QWidget* widget, const QRect& rect, bool checked)
{
    QStyle* style = widget ? widget->style() : QApplication::style();
    QStyleOptionButton box;
    box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, &box, widget);
    const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, &box, widget);
    box.rect = QRect(rect.center().x() - width / 2, rect.center().y() - height / 2, width, height);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

SelectEditor::SelectEditor(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
}

void SelectEditor::setChecked(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    update();
}

void SelectEditor::toggle()
{
    setChecked(!m_checked);
    emit toggled();
}

void SelectEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), moneyGreen);
    drawCheckBox(&painter, this, rect(), m_checked);
}

void SelectEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
}

void SelectEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (m_pressed && rect().contains(event->position().toPoint()))
        toggle();
    m_pressed = false;
}

void SelectEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        toggle();
        return;
    }
    event->ignore(); // arrows, Page Up/Down, Ctrl+C and the rest go to the grid
}

void CheckCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const QColor background = cellBackground(option, option.palette.color(QPalette::ToolTipBase));
    painter->fillRect(option.rect, background);
    drawCheckBox(painter, option.widget, option.rect, index.data(Qt::EditRole).toBool());
}

QWidget* CheckCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const
{
    auto* editor = new SelectEditor(parent);
    connect(editor, &SelectEditor::toggled, this, &CheckCellDelegate::commitToggledEditor);
    m_editor = editor;
    m_editorIndex = index;
    return editor;
}

void CheckCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    if (editor == m_editor)
        m_editorIndex = QPersistentModelIndex();
    QStyledItemDelegate::destroyEditor(editor, index);
}

void CheckCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<SelectEditor*>(editor)->setChecked(index.data(Qt::EditRole).toBool());
}

void CheckCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const
{
    const bool checked = static_cast<SelectEditor*>(editor)->isChecked();
    if (checked == index.data(Qt::EditRole).toBool())
        return;
    // The tick reaches the table here and the results are recomputed: a handler's edge.
    runHandler(editor->window(), [&] { model->setData(index, checked, Qt::EditRole); });
}

void CheckCellDelegate::commitToggledEditor()
{
    // The view hands the editor to setModelData: one post, one recomputation.
    if (auto* editor = qobject_cast<SelectEditor*>(sender()))
        emit commitData(editor);
}

void CheckCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

bool CheckCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Tab and Shift+Tab leave the grid, as from any other control; the arrow keys move
    // between the cells. (Left to the base filter, Tab would close the editor and open the
    // next cell's, round and round the grid.)
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (auto* editor = qobject_cast<QWidget*>(object); editor && passFocusOn(editor, *key))
                return true;
        }
    }
    // The view hides an editor it closes or drops (a model reset) while this filter is still
    // installed; that loss of focus is no user leaving the cell. Switching pages hides the
    // page, not the editor, and still commits.
    if (event->type() == QEvent::FocusOut) {
        if (const auto* editor = qobject_cast<QWidget*>(object); editor && editor->isHidden())
            return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool CheckCellDelegate::passFocusOn(QWidget* editor, const QKeyEvent& key)
{
    QWidget* viewport = editor->parentWidget();
    auto* view = qobject_cast<QAbstractItemView*>(viewport ? viewport->parentWidget() : nullptr);
    if (!view)
        return false;
    // The view takes the focus first, which closes the editor (its tick counted when it was
    // made); the same key then moves the focus on from the view's place in the window's
    // focus chain, where the editor, created last, has none.
    view->setFocus(Qt::OtherFocusReason);
    QKeyEvent again(QEvent::KeyPress, key.key(), key.modifiers());
    QCoreApplication::sendEvent(view, &again);
    return true;
}

bool CheckCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                    const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
    if (m_editor && m_editorIndex == index) {
        m_editor->toggle(); // which commits it
        return true;
    }
    // The current cell's box with no editor open (the grid lost the focus, which closed it,
    // and a click on the current cell opens none): the click still ticks, straight into the
    // table.
    const bool checked = !index.data(Qt::EditRole).toBool();
    runHandler(option.widget ? option.widget->window() : nullptr,
               [&] { model->setData(index, checked, Qt::EditRole); });
    return true;
}

void NumberCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    painter->fillRect(opt.rect, cellBackground(opt, opt.palette.color(QPalette::Button)));
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(QPalette::Text));
    painter->drawText(opt.rect.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine,
                      opt.text);
    painter->restore();
}

QSize NumberCellDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    return {opt.fontMetrics.horizontalAdvance(opt.text) + 8, opt.fontMetrics.height()};
}

} // namespace corvane::ui
