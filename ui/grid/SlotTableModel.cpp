/*
 * Presents the records of a slot table to Qt views as a flat grid, reading them from the table at
 * each request. In the other direction the table reports its changes through the listener calls at
 * the end, which arrive in pairs around a reset or an append and become Qt's begin and end calls.
 * An edit goes from setData to the table, and a changed row is announced to the views from
 * rowChanged. The only cell data held here is the optional map of earlier deltas, whose presence
 * adds an eighth column.
 */
#include "SlotTableModel.h"

#include "ResultLabels.h"
#include "ResultText.h"

namespace corvane::ui {

namespace {

QString fromAscii(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

SlotTableModel::SlotTableModel(corvane::TSlotTable& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table)
{
    m_table.setListener(this);
}

SlotTableModel::~SlotTableModel()
{
    // The table is used once more here, so it has to outlive the model. Clearing the listener
    // keeps it from calling a destroyed object.
    m_table.setListener(nullptr);
}

int SlotTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_table.recordCount());
}

int SlotTableModel::columnCount(const QModelIndex& parent) const
{
    // The extra column follows the presence of the map, not its content: 7 columns without one, 8
    // with one, even an empty one.
    return parent.isValid() ? 0 : ColumnCount + (m_before ? 1 : 0);
}

void SlotTableModel::setDeltasBefore(std::optional<std::map<std::int32_t, std::int32_t>> deltas)
{
    // Going from none to a map or back changes the column count. columnCount reads m_before, so
    // the assignment has to sit between the begin and end calls, where views expect the count to
    // change.
    if (deltas.has_value() != m_before.has_value()) {
        if (deltas)
            beginInsertColumns({}, DeltaBefore, DeltaBefore);
        else
            beginRemoveColumns({}, DeltaBefore, DeltaBefore);
        m_before = std::move(deltas);
        if (m_before)
            endInsertColumns();
        else
            endRemoveColumns();
        return;
    }
    // Both are maps or both are none here, so the columns stay and only values can differ; two
    // nones compare equal and end here.
    if (m_before == deltas)
        return;
    m_before = std::move(deltas);
    // Without rows the last index would be row -1, so nothing is signalled.
    if (rowCount() > 0)
        emit dataChanged(index(0, DeltaBefore), index(rowCount() - 1, DeltaBefore));
}

std::optional<std::int32_t> SlotTableModel::deltaBefore(std::int32_t slot) const
{
    if (!m_before)
        return std::nullopt;
    const auto at = m_before->find(slot);
    return at == m_before->end() ? std::nullopt : std::optional(at->second);
}

QString SlotTableModel::cellText(const corvane::SlotRecord& record, int column)
{
    return fromAscii(cellAscii(record, column));
}

std::string SlotTableModel::cellAscii(const corvane::SlotRecord& record, int column)
{
    switch (column) {
    case Select:
        return record.select ? "True" : "False";
    case Slot:
        return corvane::decimalText(record.slot);
    case Calc:
        return corvane::decimalText(record.calc);
    case Meas:
        return corvane::decimalText(record.meas);
    case Thick:
        return corvane::thicknessText(record.thick);
    case Delta:
        return corvane::decimalText(record.delta);
    case Hex:
        return corvane::hexWordText(record.hex).substr(2); // without "0x"
    default:
        return {};
    }
}

const corvane::SlotRecord& SlotTableModel::record(int row) const
{
    // No range check is made here: callers pass 0 to rowCount() - 1, and a negative row would
    // become a huge std::size_t.
    return m_table.record(static_cast<std::size_t>(row));
}

QString SlotTableModel::heading(int column)
{
    static_assert(corvane::slotColumnHeadings.size() == ColumnCount);
    return column >= 0 && column < ColumnCount
               ? QString::fromLatin1(corvane::slotColumnHeadings[static_cast<std::size_t>(column)])
               : QString();
}

QVariant SlotTableModel::data(const QModelIndex& index, int role) const
{
    // Turns away invalid indexes, those of another model and positions outside the current rows
    // and columns before a record is read.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const corvane::SlotRecord& record = m_table.record(static_cast<std::size_t>(index.row()));
    // Answered ahead of the switch because the value is looked up by slot number, not by row. A
    // slot the map lacks shows an empty text and has no edit value, which keeps it distinct from a
    // delta of 0.
    if (index.column() == DeltaBefore) {
        const std::optional<std::int32_t> before = deltaBefore(record.slot);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        if (role == Qt::DisplayRole)
            return before ? fromAscii(corvane::decimalText(*before)) : QString();
        if (role == Qt::EditRole && before)
            return *before;
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        // The check box shows Select; no text is drawn beside it.
        return index.column() == Select ? QVariant() : QVariant(cellText(record, index.column()));
    case Qt::EditRole:
        switch (index.column()) {
        case Select:
            return record.select;
        case Slot:
            return record.slot;
        case Calc:
            return record.calc;
        case Meas:
            return record.meas;
        case Thick:
            return record.thick;
        case Delta:
            return record.delta;
        case Hex:
            return record.hex;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return {};
    }
}

QVariant SlotTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == DeltaBefore ? QStringLiteral("Delta before") : heading(section);
    return {};
}

Qt::ItemFlags SlotTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Editable rather than user-checkable, in line with setData, which takes EditRole and no check
    // state.
    if (index.column() == Select)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool SlotTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        index.column() != Select || role != Qt::EditRole)
        return false;
    // No dataChanged is emitted here; for a row that is left to rowChanged, when the table reports
    // the change.
    m_table.setSelected(static_cast<std::size_t>(index.row()), value.toBool());
    return true;
}

void SlotTableModel::tableAboutToBeReset()
{
    beginResetModel();
}

void SlotTableModel::tableReset()
{
    endResetModel();
}

void SlotTableModel::rowAboutToBeAppended(std::size_t row)
{
    // Has to run before the table grows, since rowCount reads the live record count. First and
    // last are the same row because one record is added at a time.
    beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
}

void SlotTableModel::rowAppended(std::size_t)
{
    endInsertRows();
}

void SlotTableModel::rowChanged(std::size_t row)
{
    const int r = static_cast<int>(row);
    // The table names the row but not the field, so the whole row is refreshed, the DeltaBefore
    // column included while it exists.
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

} // namespace corvane::ui
