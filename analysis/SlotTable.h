#pragma once

#include "SlotRecord.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace corvane {

// Told when the table's records change, so a bound view can follow without a copy of them.
class SlotTableListener
{
public:
    virtual ~SlotTableListener() = default;
    virtual void tableAboutToBeReset() {}
    virtual void tableReset() {}
    virtual void rowAboutToBeAppended(std::size_t row) { (void)row; }
    virtual void rowAppended(std::size_t row) { (void)row; }
    virtual void rowChanged(std::size_t row) { (void)row; }
};

enum class TableState
{
    Inactive,
    Browse,
    Edit,
    Insert
};

// An in-memory record set with a cursor. Records keep the order in which they were appended.
// Fields are set on the current record while it is being edited or inserted and reach the
// table when the record is posted. An empty field reads as 0 or false.
class TSlotTable
{
public:
    // --- The record set as the data module's parts know it -----------------------------------

    std::function<void(SlotRecord&)> OnCalcFields;
    // Called once an edit that changed an existing record's Select has been posted (after the
    // listener heard of the change), so whoever recomputes reads the stored records.
    std::function<void()> OnSelectChange;

    void open();
    void close();
    bool active() const { return m_state != TableState::Inactive; }
    TableState state() const { return m_state; }

    // Starts a new blank record at the end (insert state).
    void append();
    // Edits the current record; on an empty table, starts inserting a new one instead.
    void edit();
    void post();
    void cancel();

    // Cursor moves finish a pending edit or insertion first: posted when modified, else
    // cancelled.
    void first();
    void next();
    void moveTo(std::size_t row);
    bool eof() const { return m_eof; }
    std::size_t recNo() const { return m_current; }
    std::size_t recordCount() const { return m_records.size(); }

    // Finishes a pending edit, removes every record and tells the listener. Does nothing when
    // the table is closed.
    void emptyTable();

    // The current record: the edit buffer while editing or inserting, a blank record when the
    // table is empty.
    const SlotRecord& current() const;

    void setSelect(bool value);
    void setSlot(std::int32_t value);
    void setCalc(std::int32_t value);
    void setMeas(std::int32_t value);
    void setThick(double value);

    // --- What the loads, the views and the report use ------------------------------------------

    // Appends records in one go, taking their storage (no copy of a large table): their
    // calculated fields are set, and the listener hears of one reset.
    void appendRecords(std::vector<SlotRecord>&& records);

    // Makes room for `rows` more records, so that appending them moves no record.
    void reserve(std::size_t rows) { m_records.reserve(m_records.size() + rows); }

    const SlotRecord& record(std::size_t row) const { return m_records[row]; }
    // The stored records; a pending edit or insertion is not among them.
    std::span<const SlotRecord> records() const { return m_records; }

    // Ticks or unticks one row and posts it, whatever edit was pending before: the one way a
    // view or the report changes a tick. Does nothing when the row already has that value.
    void setSelected(std::size_t row, bool value);

    void setListener(SlotTableListener* listener) { m_listener = listener; }

private:
    SlotRecord& buffer();
    void fieldChanged();
    void finishPending();
    void calculate(SlotRecord& record);

    std::vector<SlotRecord> m_records;
    SlotRecord m_buffer;
    bool m_modified = false;
    std::size_t m_current = 0;
    bool m_eof = true;
    TableState m_state = TableState::Inactive;
    SlotTableListener* m_listener = nullptr;
};

// Ticks by slot number, as the user names slots (--select 1,13,25, the ticks of the table
// before): a number that several rows share ticks each of them.

// The slot numbers of the ticked rows.
std::set<std::int32_t> tickedSlots(const TSlotTable& table);
// Ticks the rows whose slot number is in `slots` (every row when `slots` is nothing) and
// unticks the others, then returns to the first record.
void tickSlots(TSlotTable& table, const std::optional<std::set<std::int32_t>>& slots);
// The numbers of `slots` that no row of the table has, in order.
std::vector<std::int32_t> missingSlots(const TSlotTable& table,
                                       const std::set<std::int32_t>& slots);

} // namespace corvane
