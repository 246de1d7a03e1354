/*
 * Shows the slot table in a grid with its own headers and cell delegates, and copies rows as
 * tab-separated text. Column widths start from fixed values and grow to the widest text; the last
 * column also gives way when the viewport is narrow, so its wished width is kept apart from its
 * present one. Painting and scrolling are adjusted after the base class has done its part, so that
 * only whole rows show. A message can take the place of the rows while there are none.
 */
#include "ResultsGrid.h"

#include "ErrorBox.h"
#include "Fonts.h"
#include "GridDelegates.h"
#include "GridHeaders.h"
#include "SlotTableModel.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>

#include <array>
#include <set>

namespace corvane::ui {

namespace {

// Indexed by the model's column number, not by the place on the screen.
constexpr std::array<int, SlotTableModel::ColumnCount> columnWidths = {53, 46, 116, 116,
                                                                       74, 88, 74};
constexpr int headingHeight = 28;
constexpr int fixedRowHeight = 21;
constexpr int indicatorWidth = 15;
constexpr int lastColumn = SlotTableModel::ColumnCount - 1;

} // namespace

ResultsGrid::ResultsGrid(QWidget* parent)
    : QTableView(parent), celColumnHead(new corvane::ui::ColumnHeadView(headingHeight, this)),
      rowIndicator(new corvane::ui::RowIndicatorView(this)),
      celCheck(new corvane::ui::CheckCellDelegate(this)),
      celWord(new corvane::ui::NumberCellDelegate(this)),
      celSingle(new corvane::ui::NumberCellDelegate(this)),
      celHex(new corvane::ui::NumberCellDelegate(this))
{
    setFont(layoutFont(QStringLiteral("Arial"), 12));

    celColumnHead->setFont(layoutFont(QStringLiteral("Arial"), 12, true));
    celColumnHead->setSectionResizeMode(QHeaderView::Interactive);
    celColumnHead->setStretchLastSection(false);
    setHorizontalHeader(celColumnHead);

    rowIndicator->setFixedWidth(indicatorWidth);
    rowIndicator->setMinimumSectionSize(fixedRowHeight);
    rowIndicator->setDefaultSectionSize(fixedRowHeight);
    rowIndicator->setSectionResizeMode(QHeaderView::Fixed);
    setVerticalHeader(rowIndicator);
    // A width the user gives the last column is the one it keeps where there is room.
    connect(celColumnHead, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Widths set by fitLastColumnToView() are left out: they follow the room there is, not a
        // wish.
        if (column == lastColumn && !m_fittingLastColumn)
            m_lastColumnWidth = width;
    });

    setItemDelegateForColumn(SlotTableModel::Select, celCheck);
    setItemDelegateForColumn(SlotTableModel::Slot, celWord);
    setItemDelegateForColumn(SlotTableModel::Calc, celWord);
    setItemDelegateForColumn(SlotTableModel::Meas, celWord);
    setItemDelegateForColumn(SlotTableModel::Thick, celSingle);
    setItemDelegateForColumn(SlotTableModel::Delta, celWord);
    setItemDelegateForColumn(SlotTableModel::Hex, celHex);

    // Moving onto a Select cell opens its check box, whose click or space bar ticks at once.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::AnyKeyPressed);
    // Tab leaves the grid for the next control; the arrow keys move between the cells.
    setTabKeyNavigation(false);
    // Whole rows are selected because copyText() copies whole rows.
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
    // Comes first: the header has no columns to size until it has the model.
    QTableView::setModel(model);
    for (int column = 0; column < SlotTableModel::ColumnCount; ++column)
        setColumnWidth(column, fixedColumnWidth(column));
    // Cleared before the width is set, or the texts of the earlier model would still hold the last
    // column wide.
    m_lastColumnNeeds = 0;
    setLastColumnWidth(fixedColumnWidth(lastColumn));
    if (!model)
        return;
    // A reset drops the current cell without a call to currentChanged(), so the mark is read
    // afresh; with no current cell row() is -1 and the triangle goes.
    connect(model, &QAbstractItemModel::modelReset, this,
            [this] { rowIndicator->setCurrentRow(currentIndex().row()); });
    // The Delta of a table compared with stands beside Delta, drawn as Delta is.
    connect(
        model, &QAbstractItemModel::columnsInserted, this, [this](const QModelIndex&, int first) {
            if (first != SlotTableModel::DeltaBefore)
                return;
            // Delegate and width go by the model's column number, which moveSection() leaves as it
            // is: only the place on the screen changes.
            setItemDelegateForColumn(SlotTableModel::DeltaBefore, celWord);
            setColumnWidth(SlotTableModel::DeltaBefore, fixedColumnWidth(SlotTableModel::Delta));
            celColumnHead->moveSection(celColumnHead->visualIndex(SlotTableModel::DeltaBefore),
                                       celColumnHead->visualIndex(SlotTableModel::Delta) + 1);
        });
}

int ResultsGrid::fixedColumnWidth(int column)
{
    return column >= 0 && column < SlotTableModel::ColumnCount
               ? columnWidths[static_cast<std::size_t>(column)]
               : 0;
}

// Widens each column to its longest text, never below its fixed width. Without a slot table there
// are no rows to measure, and the columns return to their fixed widths.
void ResultsGrid::fitColumnsToRows()
{
    auto* table = qobject_cast<SlotTableModel*>(model());
    const int rows = table ? table->rowCount() : 0;
    const QFontMetricsF metrics(font());
    // A million rows are measured by adding up the advances of their characters, looked up
    // in a table; only the widest text of each column is laid out whole.
    std::array<qreal, 128> advances{};
    for (std::size_t c = 0; c < advances.size(); ++c)
        advances[c] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(c)));
    const auto summedWidth = [&](const std::string& text) {
        qreal width = 0;
        for (const char c : text) {
            // char may be signed, and a code above 127 would then be a negative index.
            const auto code = static_cast<unsigned char>(c);
            // A text with a character outside the table is measured whole instead of summed.
            if (code >= advances.size())
                return metrics.horizontalAdvance(QString::fromLatin1(text));
            width += advances[code];
        }
        return width;
    };
    for (int column = 0; column < SlotTableModel::ColumnCount; ++column) {
        qreal widest = 0;
        std::string widestText;
        // The Select column shows a check box, so it has no text to measure and keeps its fixed
        // width.
        for (int row = 0; row < rows && column != SlotTableModel::Select; ++row) {
            std::string text = SlotTableModel::cellAscii(table->record(row), column);
            const qreal width = summedWidth(text);
            if (width > widest) {
                widest = width;
                widestText = std::move(text);
            }
        }
        // Laying the text out whole can give another width than the sum, so the larger counts.
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(widestText)));
        // Rounded up so that no part of a pixel is lost: 80.3 gives 81 + 8 = 89, which widens a
        // column of 74, while 60.0 gives 68 and leaves it at 74.
        const int needed = qCeil(widest) + 8; // the cell's padding and the grid line
        if (column == lastColumn) {
            // Stored before the width is set, as fitLastColumnToView() reads it as the lower
            // limit.
            m_lastColumnNeeds = needed;
            setLastColumnWidth(std::max(fixedColumnWidth(column), needed));
        } else {
            setColumnWidth(column, std::max(fixedColumnWidth(column), needed));
        }
    }
}

// Records the wished width, then lets the fit narrow the column if the viewport lacks room. The
// wish survives the narrowing.
void ResultsGrid::setLastColumnWidth(int width)
{
    m_lastColumnWidth = width;
    setColumnWidth(lastColumn, width);
    fitLastColumnToView();
}

// Gives the last column its wished width, or what the other columns leave, but no less than its
// heading and texts need. With the other six at their fixed widths (493 in all) and a wish of 74,
// a viewport of 600 gives 74 and one of 540 gives 47; if the texts need 60, it stays at 60 and the
// grid scrolls sideways.
void ResultsGrid::fitLastColumnToView()
{
    // A hidden grid has no settled viewport width yet; showEvent() calls again once it is visible.
    if (m_fittingLastColumn || !model() || !isVisible())
        return;
    int room = viewport()->width(); // right of the row indicator, left of the scroll bar
    for (int column = 0; column < lastColumn; ++column)
        room -= columnWidth(column);
    const QString heading = SlotTableModel::heading(lastColumn);
    const int headingNeeds = QFontMetrics(celColumnHead->font()).horizontalAdvance(heading) + 8;
    const int floor = std::max(headingNeeds, m_lastColumnNeeds);
    const int width = std::max(std::min(m_lastColumnWidth, room), floor);
    if (columnWidth(lastColumn) == width)
        return;
    // Without the flag the sectionResized handler would take the narrowed width for the user's
    // wish, and the column would not widen again when room returns.
    m_fittingLastColumn = true;
    setColumnWidth(lastColumn, width);
    m_fittingLastColumn = false;
}

// Gives a heading line and one line per row, cells parted by tabs and the last line ended too.
// With nothing selected the whole table is copied; an empty table gives the headings alone.
QString ResultsGrid::copyText() const
{
    auto* table = qobject_cast<SlotTableModel*>(model());
    if (!table)
        return {};
    // The selection holds an index for each cell, in the order of selecting. The set keeps each
    // row once and in table order: rows 5 and 2 are copied as 2, 5.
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
        // The tick is read as an edit value, since the cell draws a box and the copied text needs
        // a word.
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
    // Caught before the base class, which would copy only the current cell's text.
    if (event->matches(QKeySequence::Copy)) {
        runHandler(window(), [this] { copyToClipboard(); });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// The message is painted only while the grid has no rows, so it may stay set when rows arrive.
void ResultsGrid::setMessage(const QStringList& lines)
{
    if (m_message == lines)
        return;
    m_message = lines;
    viewport()->update();
}

void ResultsGrid::paintMessage()
{
    QPainter painter(viewport());
    painter.setPen(Qt::red);
    const QFontMetrics metrics(font());
    const int width = viewport()->width();
    const int lineHeight = metrics.height();
    // Centres the block of lines: three lines of 15 in a height of 100 start at 27. More lines
    // than fit give a negative start, which cuts top and bottom alike.
    int y = (viewport()->height() - lineHeight * static_cast<int>(m_message.size())) / 2;
    for (const QString& line : m_message) {
        // A long path loses its middle rather than its name.
        painter.drawText(QRect(0, y, width, lineHeight), Qt::AlignCenter,
                         metrics.elidedText(line, Qt::ElideMiddle, width - 8));
        y += lineHeight;
    }
}

void ResultsGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (!m_message.isEmpty() && (!model() || model()->rowCount() == 0)) {
        paintMessage();
        return;
    }
    const int height = viewport()->height();
    // The row under the lowest pixel, or -1 when the rows end above it. With rows of 21 in a
    // height of 100, row 4 runs from 84 to 105 and is painted over from 84 down; a row ending
    // exactly at 100 stays.
    const int cut = rowAt(height - 1);
    if (cut < 0 || rowViewportPosition(cut) + rowHeight(cut) <= height)
        return;
    QPainter painter(viewport());
    // The rectangle may reach below the viewport, where it is clipped.
    painter.fillRect(QRect(0, rowViewportPosition(cut), viewport()->width(), height),
                     palette().color(QPalette::Base));
}

void ResultsGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0)
        keepTopRowWhole();
}

void ResultsGrid::updateGeometries()
{
    // The base class sets the scroll range and row offset first; keepTopRowWhole() then corrects
    // that offset.
    QTableView::updateGeometries();
    fitLastColumnToView();
    keepTopRowWhole();
}

void ResultsGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    fitLastColumnToView();
}

void ResultsGrid::keepTopRowWhole()
{
    // Scrolled to the end, the table view puts the last row's bottom on the viewport's bottom
    // edge, which cuts the top row under the heading row. The scroll range ends where the rows
    // from the scroll value down all fit, so starting at that row shows every row whole and
    // leaves the space below the last one blank.
    if (verticalScrollMode() != QAbstractItemView::ScrollPerItem || !model())
        return;
    // When scrolling by item the bar's value counts rows, so it names the top row. Ten rows of 21
    // in a height of 100 end at value 6, with row 6 starting at 16 and row 5 cut above it; the new
    // offset puts row 6 at 0 and leaves 16 blank below.
    const int top = verticalScrollBar()->value();
    // Nothing to do for an empty table or a top row already in place.
    if (top >= model()->rowCount() || rowViewportPosition(top) == 0)
        return;
    verticalHeader()->setOffsetToSectionPosition(top);
    viewport()->update();
}

void ResultsGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // The row is -1 when no cell is current, which removes the triangle.
    rowIndicator->setCurrentRow(current.row());
}

} // namespace corvane::ui
