/*
 * Keeps slot records in a vector with a cursor and passes single-record changes through one
 * buffer. append() or edit() fills the buffer, the setters change it and recalculate its derived
 * fields, and post() writes it to the vector; a setter called in any other state throws. Cursor
 * moves and bulk changes settle a pending buffer first. The functions at the end read or set ticks
 * by slot number through the table's public calls.
 */
#include "SlotTable.h"

#include <stdexcept>

namespace corvane {

void TSlotTable::open()
{
    if (active())
        return;
    m_state = TableState::Browse;
    m_current = 0;
    // An empty table is at its end at once, so a loop testing eof() never enters.
    m_eof = m_records.empty();
}

void TSlotTable::close()
{
    if (!active())
        return;
    // Drops a pending edit, even a modified one, whereas emptyTable() posts it before clearing.
    cancel();
    if (m_listener)
        m_listener->tableAboutToBeReset();
    m_records.clear();
    m_state = TableState::Inactive;
    m_current = 0;
    m_eof = true;
    if (m_listener)
        m_listener->tableReset();
}

void TSlotTable::append()
{
    if (!active())
        throw std::logic_error("Cannot append to a closed table");
    finishPending();
    m_buffer = SlotRecord{};
    calculate(m_buffer);
    // Until a setter runs, the insertion counts as untouched and the next cursor move discards it
    // without adding a row.
    m_modified = false;
    m_state = TableState::Insert;
}

void TSlotTable::appendRecords(std::vector<SlotRecord>&& records)
{
    if (!active())
        throw std::logic_error("Cannot append to a closed table");
    finishPending();
    if (records.empty())
        return;
    for (SlotRecord& record : records)
        calculate(record);
    if (m_listener)
        m_listener->tableAboutToBeReset();
    // An empty table takes over the vector's storage; otherwise the records are copied behind the
    // existing ones.
    if (m_records.empty())
        m_records = std::move(records);
    else
        m_records.insert(m_records.end(), records.begin(), records.end());
    m_current = m_records.size() - 1;
    m_eof = false;
    if (m_listener)
        m_listener->tableReset();
}

void TSlotTable::edit()
{
    if (m_state == TableState::Edit || m_state == TableState::Insert)
        return;
    if (m_records.empty()) {
        append();
        return;
    }
    if (!active())
        throw std::logic_error("Cannot edit a closed table");
    m_buffer = m_records[m_current];
    m_modified = false;
    m_state = TableState::Edit;
}

void TSlotTable::post()
{
    if (m_state == TableState::Insert) {
        const std::size_t row = m_records.size();
        if (m_listener)
            m_listener->rowAboutToBeAppended(row);
        m_records.push_back(m_buffer);
        m_current = row;
        m_eof = false;
        m_state = TableState::Browse;
        m_modified = false;
        if (m_listener)
            m_listener->rowAppended(row);
    } else if (m_state == TableState::Edit) {
        // Compared before the stored record is overwritten, since afterwards both sides would be
        // equal. An inserted record does not call OnSelectChange, even when ticked.
        const bool selectChanged = m_records[m_current].select != m_buffer.select;
        m_records[m_current] = m_buffer;
        // Back to Browse before the callbacks, so that current() gives them the stored record and
        // an edit they start is a new one.
        m_state = TableState::Browse;
        m_modified = false;
        if (m_listener)
            m_listener->rowChanged(m_current);
        if (selectChanged && OnSelectChange)
            OnSelectChange();
    }
}

void TSlotTable::cancel()
{
    // The test keeps a closed table Inactive. The cursor needs no restoring, because append()
    // leaves it where it was until the post.
    if (m_state == TableState::Edit || m_state == TableState::Insert)
        m_state = TableState::Browse;
    m_modified = false;
}

void TSlotTable::finishPending()
{
    if (m_state != TableState::Edit && m_state != TableState::Insert)
        return;
    if (m_modified)
        post();
    else
        cancel();
}

void TSlotTable::first()
{
    finishPending();
    m_current = 0;
    m_eof = m_records.empty();
}

void TSlotTable::next()
{
    finishPending();
    // Adding 1 to the cursor, not subtracting 1 from the size, keeps an empty table from wrapping
    // around. At the last of 3 records, next() leaves recNo() at 2 and only sets eof.
    if (m_current + 1 < m_records.size())
        ++m_current;
    else
        m_eof = true;
}

void TSlotTable::moveTo(std::size_t row)
{
    // Settled before the range check, because posting an insertion adds a row that may be the one
    // asked for. The edit stays posted even if the check then throws.
    finishPending();
    if (row >= m_records.size())
        throw std::out_of_range("No such record");
    m_current = row;
    m_eof = false;
}

void TSlotTable::emptyTable()
{
    if (!active())
        return;
    finishPending();
    if (m_records.empty())
        return;
    if (m_listener)
        m_listener->tableAboutToBeReset();
    m_records.clear();
    m_current = 0;
    m_eof = true;
    if (m_listener)
        m_listener->tableReset();
}

const SlotRecord& TSlotTable::current() const
{
    // Static, so the returned reference stays valid after the call.
    static const SlotRecord blank;
    if (m_state == TableState::Edit || m_state == TableState::Insert)
        return m_buffer;
    return m_records.empty() ? blank : m_records[m_current];
}

SlotRecord& TSlotTable::buffer()
{
    if (m_state != TableState::Edit && m_state != TableState::Insert)
        throw std::logic_error("Table not in edit or insert state");
    return m_buffer;
}

void TSlotTable::fieldChanged()
{
    // Set even when the new value equals the old one: any setter call makes the edit worth
    // posting.
    m_modified = true;
    calculate(m_buffer);
}

void TSlotTable::calculate(SlotRecord& record)
{
    if (OnCalcFields)
        OnCalcFields(record);
}

void TSlotTable::setSelect(bool value)
{
    buffer().select = value;
    fieldChanged();
}

void TSlotTable::setSelected(std::size_t row, bool value)
{
    moveTo(row); // posts a pending edit first, so the stored record is the one compared
    // An unchanged tick causes no post and so no notification, though the cursor has already moved
    // to the row.
    if (m_records[row].select == value)
        return;
    edit();
    setSelect(value);
    post();
}

void TSlotTable::setSlot(std::int32_t value)
{
    buffer().slot = value;
    fieldChanged();
}

void TSlotTable::setCalc(std::int32_t value)
{
    buffer().calc = value;
    fieldChanged();
}

void TSlotTable::setMeas(std::int32_t value)
{
    buffer().meas = value;
    fieldChanged();
}

void TSlotTable::setThick(double value)
{
    buffer().thick = value;
    fieldChanged();
}

std::set<std::int32_t> tickedSlots(const TSlotTable& table)
{
    std::set<std::int32_t> ticked;
    for (const SlotRecord& record : table.records()) {
        if (record.select)
            ticked.insert(record.slot);
    }
    return ticked;
}

void tickSlots(TSlotTable& table, const std::optional<std::set<std::int32_t>>& slots)
{
    // An empty set unticks every row, unlike nothing, which ticks them all. OnSelectChange runs
    // once for each row whose tick changes.
    for (std::size_t row = 0; row < table.recordCount(); ++row)
        table.setSelected(row, !slots || slots->count(table.record(row).slot) > 0);
    table.first();
}

std::vector<std::int32_t> missingSlots(const TSlotTable& table, const std::set<std::int32_t>& slots)
{
    std::set<std::int32_t> present;
    for (const SlotRecord& record : table.records())
        present.insert(record.slot);
    std::vector<std::int32_t> missing;
    // The set iterates in ascending order, which gives the result its order.
    for (const std::int32_t slot : slots) {
        if (present.count(slot) == 0)
            missing.push_back(slot);
    }
    return missing;
}

} // namespace corvane
