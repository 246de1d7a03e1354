/*
 * Turns the facts of a load or a live session into a list of notes on its numbers. numbersNotes
 * adds some notes itself and calls helpers for the session, the table and the wrapped numbers; the
 * list keeps the order in which they were added. The table and the session are pointers that may
 * be null, and notes that need a null one are left out. Wrapping is found by repeating the
 * arithmetic in 64 bits.
 */
#include "NumbersNotes.h"

#include "OffsetCalculation.h"

#include <limits>

namespace corvane {

namespace {

bool beyond32Bits(std::int64_t value)
{
    return value < std::numeric_limits<std::int32_t>::min() ||
           value > std::numeric_limits<std::int32_t>::max();
}

NumbersNote note(NoteKind kind)
{
    NumbersNote n;
    n.kind = kind;
    return n;
}

NumbersNote lineNote(NoteKind kind, std::size_t index)
{
    NumbersNote n = note(kind);
    n.line = index + 1;
    return n;
}

// What a session says of its table and the "Optical" lines after it.
void addSessionNotes(const SessionFacts& s, const LoadResult* shown,
                     std::span<const SlotRecord> rows, std::vector<NumbersNote>& notes)
{
    // The table's offset and a new value are filled in only for a table that loaded; otherwise
    // those fields keep their defaults.
    const bool numbers = shown && shown->outcome == LoadOutcome::Loaded;
    // Once the session has ended, numbersNotes tells of a table or line cut short instead.
    if (!s.ended) {
        if (s.tableState == LiveTableState::NoTable)
            notes.push_back(note(NoteKind::NoTableYet));
        else if (s.tableState == LiveTableState::Arriving && !s.lost) // else cut: never used
            notes.push_back(
                note(shown ? NoteKind::NextTableArriving : NoteKind::FirstTableArriving));
        if (s.provisional)
            notes.push_back(note(NoteKind::Provisional));
    }
    if (s.applied) {
        NumbersNote n =
            lineNote(s.appliedAtEnd ? NoteKind::OpticalAppliedAtEnd : NoteKind::OpticalAppliedQuiet,
                     *s.applied);
        if (numbers)
            n.offset = shown->opticalOffset;
        notes.push_back(n);
    }
    // At most one of these two notes is given: a moved line takes precedence over one passed on.
    if (s.moved) {
        NumbersNote n = lineNote(NoteKind::OpticalMoved, *s.moved);
        if (numbers)
            n.offset = shown->opticalOffset;
        notes.push_back(n);
    } else if (s.passedOn) {
        notes.push_back(lineNote(NoteKind::OpticalPassedOn, *s.passedOn));
    }
    if (s.held) {
        NumbersNote n = lineNote(NoteKind::OpticalHeld, s.held->line);
        n.offset = s.held->value;
        n.text = s.held->error;
        // The new value as it would be if the held line counted, worked out from the rows as they
        // stand now.
        if (numbers && s.held->value)
            n.newValue = calculateOffset(rows, *s.held->value).newOffset;
        notes.push_back(n);
    }
}

// The table shown: how far it was read, its optical offset, its rows.
void addTableNotes(const NumbersFacts& facts, std::vector<NumbersNote>& notes)
{
    // The caller has checked that the table is not null.
    const LoadResult& table = *facts.table;
    const bool headerFound = table.headerLine != 0;
    if (table.outcome == LoadOutcome::Failed && headerFound) {
        // The rows above the failing one stay, one per line after the header.
        NumbersNote n = note(NoteKind::ReadUpToLine);
        n.line = table.headerLine + 2 + facts.rows.size();
        n.count = facts.rows.size();
        notes.push_back(n);
    }
    // A session has no error box to show its failure in.
    if (table.error && facts.session) {
        NumbersNote n = note(NoteKind::ReadError);
        n.text = table.error->message();
        notes.push_back(n);
    }
    if (headerFound && table.opticalSource != OpticalSource::ThisCapture) {
        NumbersNote n = note(facts.session ? NoteKind::NoOpticalLineYet : NoteKind::NoOpticalLine);
        n.offset = table.opticalOffset;
        n.text = facts.carriedFrom;
        notes.push_back(n);
    }
    if (table.outcome == LoadOutcome::Loaded && headerFound && facts.rows.empty())
        notes.push_back(note(table.doubledLineEnds ? NoteKind::DoubledLineEnds : NoteKind::NoRows));
}

// Numbers worked out in 32-bit two's complement, as the calculation has always done, wrap
// silently; the prober's parameter is a 16-bit word.
void addWrapNotes(std::span<const SlotRecord> rows, std::int32_t opticalOffset,
                  std::vector<NumbersNote>& notes)
{
    NumbersNote wrapped = note(NoteKind::DeltasWrapped);
    std::int64_t sum = 0;
    for (const SlotRecord& record : rows) {
        // The 64-bit difference shows what 32 bits would hide: 2000000000 less -2000000000 is
        // 4000000000, above the 32-bit maximum of 2147483647.
        if (beyond32Bits(std::int64_t{record.meas} - record.calc)) {
            // `count` holds only the slots beyond those named, so the total is the named ones plus
            // `count`.
            if (wrapped.slotNumbers.size() < namedWrappedSlots)
                wrapped.slotNumbers.push_back(record.slot);
            else
                ++wrapped.count;
        }
        // Only ticked rows enter the sum, while the check above covers every row.
        if (record.select)
            sum += record.delta;
    }
    if (!wrapped.slotNumbers.empty())
        notes.push_back(wrapped);
    if (beyond32Bits(sum))
        notes.push_back(note(NoteKind::SumWrapped));
    const OffsetResults results = calculateOffset(rows, opticalOffset);
    NumbersNote value = note(NoteKind::NewValueWrapped);
    value.newValue = results.newOffset;
    // newOffset may itself have wrapped, so the overflow is looked for in the 64-bit sum.
    if (beyond32Bits(std::int64_t{opticalOffset} + results.averageDelta))
        notes.push_back(value);
    // The range takes in a 16-bit word read as signed or unsigned: 65535 passes, 65536 gets a
    // note. One value can get both notes, so `value` is used again with another kind.
    if (results.newOffset < -32768 || results.newOffset > 65535) {
        value.kind = NoteKind::NewValueBeyondWord;
        notes.push_back(value);
    }
}

} // namespace

std::vector<NumbersNote> numbersNotes(const NumbersFacts& facts)
{
    std::vector<NumbersNote> notes;
    if (!facts.writersUnchecked.empty()) {
        NumbersNote n = note(NoteKind::WritersUnchecked);
        n.text = facts.writersUnchecked;
        notes.push_back(n);
    }
    if (facts.table && facts.tableNumber != facts.tableCount) {
        NumbersNote n = lineNote(NoteKind::NotTheLastTable, facts.table->headerLine);
        n.table = facts.tableNumber;
        n.count = facts.tableCount;
        notes.push_back(n);
    }
    const LoadResult* table = facts.table;
    if (facts.session) {
        addSessionNotes(*facts.session, table, facts.rows, notes);
    } else if (table &&
               (table->outcome == LoadOutcome::NoData || table->outcome == LoadOutcome::NoLines)) {
        notes.push_back(note(NoteKind::NoMappingData));
    }
    if (table)
        addTableNotes(facts, notes);
    if (const SessionFacts* s = facts.session; s && s->ended) {
        // A table cut short takes precedence over a line cut short, so an ended session gets at
        // most one of these notes.
        if (s->tableState == LiveTableState::Arriving)
            notes.push_back(note(NoteKind::LogEndsInsideTable));
        else if (s->endsInsideLine)
            notes.push_back(note(NoteKind::LogEndsInsideLine));
    }
    // Rows kept from a failed load get no wrap notes, as no results are recomputed from them.
    if (table && table->outcome == LoadOutcome::Loaded)
        addWrapNotes(facts.rows, table->opticalOffset, notes);
    return notes;
}

bool followsTheTicks(NoteKind kind)
{
    // A kind not listed here counts as independent of the ticks, so a new note worked out from
    // ticked rows needs its own case. OpticalHeld is listed because of its new value.
    switch (kind) {
    case NoteKind::OpticalHeld:
    case NoteKind::DeltasWrapped:
    case NoteKind::SumWrapped:
    case NoteKind::NewValueWrapped:
    case NoteKind::NewValueBeyondWord:
        return true;
    default:
        return false;
    }
}

} // namespace corvane
