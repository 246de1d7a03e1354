#pragma once

#include "SlotTable.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace corvane::ui {

// The results grid's view of the slot table (the data source `dtsData`): it reads the table's
// records where they are and follows its changes; it keeps no copy of the rows. Only `Select`
// can be changed; the change goes through the table's edit, so its change handler recomputes.
class SlotTableModel : public QAbstractTableModel, private corvane::SlotTableListener
{
    Q_OBJECT

public:
    enum Column
    {
        Select,
        Slot,
        Calc,
        Meas,
        Thick,
        Delta,
        Hex,
        ColumnCount,
        // Only while a table is compared with: its Delta for the row's slot number (the view
        // shows it beside Delta).
        DeltaBefore = ColumnCount
    };

    explicit SlotTableModel(corvane::TSlotTable& table, QObject* parent = nullptr);
    ~SlotTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the cell's text; EditRole: the field's value (a bool for Select).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // A cell as text: numbers whole (never cut to a column's mask), the Hex column as the
    // delta's low 16 bits in four upper-case digits, Select as "True" or "False".
    static QString cellText(const corvane::SlotRecord& record, int column);
    // The same text in ASCII, without a QString for each cell (fitting a million rows).
    static std::string cellAscii(const corvane::SlotRecord& record, int column);
    const corvane::SlotRecord& record(int row) const;
    static QString heading(int column);

    // The earlier table's Delta by slot number, or none: the DeltaBefore column comes and goes.
    void setDeltasBefore(std::optional<std::map<std::int32_t, std::int32_t>> deltas);
    bool hasDeltasBefore() const { return m_before.has_value(); }
    // The earlier table's Delta for `slot`; nothing where it has no such slot.
    std::optional<std::int32_t> deltaBefore(std::int32_t slot) const;

private:
    void tableAboutToBeReset() override;
    void tableReset() override;
    void rowAboutToBeAppended(std::size_t row) override;
    void rowAppended(std::size_t row) override;
    void rowChanged(std::size_t row) override;

    corvane::TSlotTable& m_table;
    std::optional<std::map<std::int32_t, std::int32_t>> m_before;
};

} // namespace corvane::ui
