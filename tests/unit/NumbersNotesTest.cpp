// The notes on the numbers as kinds with their numbers: for a capture file, for a session as it
// runs and as it ended, and for the results as the ticks make them; every kind, each alone and
// with those it comes with, in the order they are told.
#include "NumbersNotes.h"

#include "ResultText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace corvane;

namespace {

// Written as a subtraction because 2147483648 does not fit a 32-bit int: the literal would take a
// wider type before the minus sign was applied to it.
constexpr std::int32_t int32Min = -2147483647 - 1;
constexpr std::int32_t int32Max = 2147483647;

// What a case gives for one slot. The slot number and Delta are left out because rowsOf works them
// out, so a case cannot contradict itself.
struct Row
{
    bool select;
    std::int32_t calc;
    std::int32_t meas;
};

// Rows as the slot table holds them: slot numbers from 1, their Delta worked out.
std::vector<SlotRecord> rowsOf(const std::vector<Row>& rows)
{
    std::vector<SlotRecord> records;
    for (const Row& r : rows) {
        SlotRecord record;
        record.select = r.select;
        // The size is read before the record is added, so the first row gets slot 1, the second
        // slot 2. The expected slot numbers in wrappedSlots count on this.
        record.slot = static_cast<std::int32_t>(records.size()) + 1;
        record.calc = r.calc;
        record.meas = r.meas;
        // Meas minus Calc, brought back into 32 bits: {100, 103} gives 3, while Calc int32Min with
        // Meas int32Max is 4294967295 and gives -1. A plain subtraction would overflow a signed
        // int here, which is undefined behaviour.
        record.delta = wrapSub(r.meas, r.calc);
        record.hex = record.delta;
        records.push_back(record);
    }
    return records;
}

// Three ticked rows whose average Delta is 1, as most cases show them.
const std::vector<Row> threeRows = {{true, 100, 103}, {true, 200, 199}, {true, 300, 301}};

// The reader's result for a table under line `header` (0: none), its optical offset read from
// line `opticalLine` of the capture (nothing: carried over as `offset`).
LoadResult table(LoadOutcome outcome, std::size_t header, std::int32_t offset,
                 std::optional<std::size_t> opticalLine)
{
    LoadResult r;
    r.outcome = outcome;
    r.headerLine = header;
    r.opticalOffset = offset;
    r.opticalLine = opticalLine;
    // The source follows from the optical line alone, so a case sets both by giving or leaving out
    // one argument. The one exception is NoData, just below.
    r.opticalSource = opticalLine ? OpticalSource::ThisCapture : OpticalSource::CarriedOver;
    if (outcome == LoadOutcome::NoData) {
        r.opticalOffset = 0;
        r.opticalSource = OpticalSource::Cleared;
    }
    // Only a failed read carries an error. With a session the text is expected again as a
    // ReadError note; for a capture file no such note is expected.
    if (outcome == LoadOutcome::Failed)
        r.error = UserFacingError("'2O05' is not a valid integer value");
    return r;
}

// The usual good table: header at index 4 and optical line at index 2, both counted from 0.
// Passing std::nullopt as the second argument gives a table without an optical line of its own.
LoadResult loaded(std::int32_t offset = 120, std::optional<std::size_t> opticalLine = 2)
{
    return table(LoadOutcome::Loaded, 4, offset, opticalLine);
}

LoadResult doubled()
{
    // The other fields stay those of a good table. The cases pair this with no rows and expect
    // DoubledLineEnds in place of NoRows, not beside it.
    LoadResult r = loaded();
    r.doubledLineEnds = true;
    return r;
}

LoadResult badOptical()
{
    // Header 0 stands for a read that failed before any table began. That is why these cases
    // expect neither ReadUpToLine nor NoOpticalLine, although row_fails_without_optical_line, with
    // header 4, expects both.
    LoadResult r = table(LoadOutcome::Failed, 0, 120, std::nullopt);
    r.error = UserFacingError("'x12' is not a valid integer value");
    return r;
}

// Complete is the default because a finished table adds no note of its own; each case then sets
// just the facts it is about.
SessionFacts session(LiveTableState state = LiveTableState::Complete)
{
    SessionFacts s;
    s.tableState = state;
    return s;
}

// The other builders start from this one, directly or through each other, so a field they do not
// set keeps its default in the expected note.
NumbersNote note(NoteKind kind)
{
    NumbersNote n;
    n.kind = kind;
    return n;
}

// The text is expected word for word as it went in: the reason the writers were not checked, or
// the message of the read error.
NumbersNote textNote(NoteKind kind, const std::string& text)
{
    NumbersNote n = note(kind);
    n.text = text;
    return n;
}

// An empty carriedFrom goes with an offset taken as 0, a path with an offset carried over from
// that capture. For example, 120 with basicLog is the offset still in use from that log.
NumbersNote offsetNote(NoteKind kind, std::int32_t offset, const std::string& carriedFrom = {})
{
    NumbersNote n = textNote(kind, carriedFrom);
    n.offset = offset;
    return n;
}

NumbersNote lineNote(NoteKind kind, std::size_t line, std::optional<std::int32_t> offset = {})
{
    NumbersNote n = note(kind);
    n.line = line;
    n.offset = offset;
    return n;
}

NumbersNote readUpTo(std::size_t line, std::size_t rowsRead)
{
    NumbersNote n = lineNote(NoteKind::ReadUpToLine, line);
    n.count = rowsRead;
    return n;
}

NumbersNote newValueNote(NoteKind kind, std::int32_t value)
{
    NumbersNote n = note(kind);
    n.newValue = value;
    return n;
}

// At most ten slots are named and `more` counts the rest. It stays 0 up to ten wrapped slots, is 1
// for eleven and 299990 for 300000.
NumbersNote wrappedSlots(std::vector<std::int32_t> named, std::size_t more = 0)
{
    NumbersNote n = note(NoteKind::DeltasWrapped);
    n.slotNumbers = std::move(named);
    n.count = more;
    return n;
}

// `value` is what the held line says and `newValue` what the results would be with it: 500 plus
// the average Delta 1 of threeRows gives 501, though the table itself still uses 10. After a
// failed table `newValue` is empty; for an unreadable line both are, and the error takes their
// place.
NumbersNote held(std::size_t line, std::optional<std::int32_t> value,
                 std::optional<std::int32_t> newValue, const std::string& error = {})
{
    NumbersNote n = lineNote(NoteKind::OpticalHeld, line, value);
    n.newValue = newValue;
    n.text = error;
    return n;
}

NumbersNote tableNote(std::size_t number, std::size_t count, std::size_t line)
{
    NumbersNote n = note(NoteKind::NotTheLastTable);
    n.table = number;
    n.count = count;
    n.line = line;
    return n;
}

// One set of facts and the notes expected from it, in order. The cases fill it by position, so a
// new field belongs at the end with a default, or every case has to change.
struct NotesCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores; GoogleTest refuses other names.
    const char* name;
    // Empty when nothing has been read; the test then hands over a null pointer.
    std::optional<LoadResult> table;
    std::vector<Row> rows;
    // Empty for a capture file. This decides the wording of some kinds: a missing optical line is
    // NoOpticalLine for a file and NoOpticalLineYet for a running session.
    std::optional<SessionFacts> session;
    std::string carriedFrom;
    std::string writersUnchecked;
    std::vector<NumbersNote> notes;
    // The table chosen among the capture's tables; 0: not listed.
    std::size_t tableNumber = 0;
    // A note is due only when the chosen table comes before the last: 2 of 3 gives
    // NotTheLastTable, 3 of 3 gives nothing, and neither does the default 0 of 0.
    std::size_t tableCount = 0;
};

// `count` unticked rows whose Meas - Calc lies beyond 32 bits, then a plain one ticked.
std::vector<Row> wrappingRows(std::size_t count)
{
    // 1 minus int32Min is 2147483649, two above int32Max, and wraps to -2147483647. The rows are
    // unticked so that they stay out of the sum and only the Deltas' own note is expected.
    std::vector<Row> rows(count, Row{false, int32Min, 1});
    // The ticked row has Delta 0, so with offset 0 the New Value is 0 and brings no note.
    rows.push_back({true, 0, 0});
    return rows;
}

// Slots 1 to `count`, matching wrappingRows, whose wrapping rows come first.
std::vector<std::int32_t> firstSlots(std::int32_t count)
{
    std::vector<std::int32_t> slots;
    for (std::int32_t slot = 1; slot <= count; ++slot)
        slots.push_back(slot);
    return slots;
}

const std::string ownerUnknown = "this user is not the file's owner";
const std::string basicLog = "/data/basic.log";

// Builds the whole list anew at each call; both the parameterised test and the coverage test use
// it, so a case added here counts in both.
std::vector<NotesCase> notesCases()
{
    using K = NoteKind;
    const std::vector<Row> none;
    SessionFacts provisional = session();
    provisional.provisional = true;
    SessionFacts provisionalGrowing = session(LiveTableState::Arriving);
    provisionalGrowing.provisional = true;
    // The state still says Arriving, but the port is lost: the cases expect no NextTableArriving
    // while the session runs, and LogEndsInsideTable once it has ended.
    SessionFacts cutByTheLoss = session(LiveTableState::Arriving);
    cutByTheLoss.lost = true;
    SessionFacts endedWhileLost = cutByTheLoss;
    endedWhileLost.ended = true;
    SessionFacts heldLine = session();
    // Line index, value and error, in that order. A readable line has a value and an empty error,
    // an unreadable one the reverse.
    heldLine.held = HeldOptical{6, 500, {}};
    SessionFacts heldUnreadable = session();
    heldUnreadable.held = HeldOptical{6, std::nullopt, "'x12' is not a valid integer value"};
    SessionFacts appliedQuiet = session();
    // The cases pair this with an optical line at the same index 6: once applied, the line's 500
    // is the table's own offset.
    appliedQuiet.applied = 6;
    // Keeps `applied` from the copy; the added flag changes the kind from OpticalAppliedQuiet to
    // OpticalAppliedAtEnd, with the same line and offset.
    SessionFacts appliedAtEnd = appliedQuiet;
    appliedAtEnd.appliedAtEnd = true;
    appliedAtEnd.ended = true;
    // A moved line is told with the table's offset, 10 for a loaded table, and without one for a
    // failed table. A line passed on is told by its number alone.
    SessionFacts moved = session(LiveTableState::Arriving);
    moved.moved = 6;
    SessionFacts passedOn = session(LiveTableState::Arriving);
    passedOn.passedOn = 6;
    SessionFacts movedAndPassedOn = moved;
    movedAndPassedOn.passedOn = 9;
    SessionFacts endedArriving = session(LiveTableState::Arriving);
    endedArriving.ended = true;
    endedArriving.provisional = true; // said no more once the session ended
    SessionFacts endedInLine = session();
    endedInLine.ended = true;
    // With a complete table this gives LogEndsInsideLine. Where a table was still arriving, as in
    // endedArrivingInLine, only LogEndsInsideTable is expected.
    endedInLine.endsInsideLine = true;
    SessionFacts endedArrivingInLine = endedArriving;
    endedArrivingInLine.endsInsideLine = true;
    // Expects no note at all, whereas the same state in a running session gives NoTableYet.
    SessionFacts endedWithoutTable = session(LiveTableState::NoTable);
    endedWithoutTable.ended = true;
    // Facts that can be told together, to pin down the order among their notes. `moved` is left
    // out because it would silence the note on the line passed on.
    SessionFacts everything = session(LiveTableState::Arriving);
    everything.provisional = true;
    everything.applied = 6;
    everything.passedOn = 9;

    // The results are worked out in steps: the ticked Deltas are summed, averaged and added to the
    // offset, wrapping at 32 bits. In all_a_file_and_its_ticks_can_say the Deltas int32Max,
    // int32Max and -1 sum to -3, average -1, and int32Min minus 1 wraps to int32Max. New Values
    // from -32768 to 65535 bring no word note; -32769 and 70000 do. A wrapped New Value can also
    // lie beyond a word, and then both notes are due, the wrap first.
    return {
        // A capture file.
        {"nothing_read", std::nullopt, none, std::nullopt, {}, {}, {}},
        {"complete_capture", loaded(), threeRows, std::nullopt, {}, {}, {}},
        {"a_table_before_the_last",
         loaded(),
         threeRows,
         std::nullopt,
         {},
         {},
         {tableNote(2, 3, 5)},
         2,
         3},
        {"the_last_table_chosen", loaded(), threeRows, std::nullopt, {}, {}, {}, 3, 3},
        {"writers_unchecked",
         loaded(),
         threeRows,
         std::nullopt,
         {},
         ownerUnknown,
         {textNote(K::WritersUnchecked, ownerUnknown)}},
        {"no_mapping_data",
         table(LoadOutcome::NoData, 0, 0, 3),
         none,
         std::nullopt,
         {},
         {},
         {note(K::NoMappingData)}},
        {"empty_capture",
         table(LoadOutcome::NoLines, 0, 120, std::nullopt),
         none,
         std::nullopt,
         basicLog,
         {},
         {note(K::NoMappingData)}},
        {"no_mapping_data_unchecked",
         table(LoadOutcome::NoData, 0, 0, std::nullopt),
         none,
         std::nullopt,
         {},
         ownerUnknown,
         {textNote(K::WritersUnchecked, ownerUnknown), note(K::NoMappingData)}},
        {"no_optical_line_taken_as_0",
         loaded(0, std::nullopt),
         threeRows,
         std::nullopt,
         {},
         {},
         {offsetNote(K::NoOpticalLine, 0)}},
        {"no_optical_line_carried_over",
         loaded(120, std::nullopt),
         threeRows,
         std::nullopt,
         basicLog,
         {},
         {offsetNote(K::NoOpticalLine, 120, basicLog)}},
        {"no_rows", loaded(), none, std::nullopt, {}, {}, {note(K::NoRows)}},
        {"doubled_line_ends", doubled(), none, std::nullopt, {}, {}, {note(K::DoubledLineEnds)}},
        {"row_fails",
         table(LoadOutcome::Failed, 4, 120, 2),
         {{false, 100, 103}},
         std::nullopt,
         {},
         {},
         {readUpTo(7, 1)}},
        {"first_row_fails",
         table(LoadOutcome::Failed, 4, 120, 2),
         none,
         std::nullopt,
         {},
         {},
         {readUpTo(6, 0)}},
        // Its failure is the load's, in the error box; nothing was read.
        {"optical_line_fails", badOptical(), none, std::nullopt, basicLog, {}, {}},
        {"row_fails_without_optical_line",
         table(LoadOutcome::Failed, 4, 120, std::nullopt),
         {{false, 100, 103}, {false, 200, 201}},
         std::nullopt,
         basicLog,
         ownerUnknown,
         {textNote(K::WritersUnchecked, ownerUnknown), readUpTo(8, 2),
          offsetNote(K::NoOpticalLine, 120, basicLog)}},
        {"all_a_loaded_file_can_say",
         [] {
             // Offset 0 without an optical line, and no rows in the case: the missing line and the
             // doubled line ends are both told, the absence of rows is not.
             LoadResult r = loaded(0, std::nullopt);
             r.doubledLineEnds = true;
             return r;
         }(),
         none,
         std::nullopt,
         {},
         ownerUnknown,
         {textNote(K::WritersUnchecked, ownerUnknown), offsetNote(K::NoOpticalLine, 0),
          note(K::DoubledLineEnds)}},

        // A session while it runs.
        {"no_table_yet",
         std::nullopt,
         none,
         session(LiveTableState::NoTable),
         {},
         {},
         {note(K::NoTableYet)}},
        {"first_table_arriving",
         std::nullopt,
         none,
         session(LiveTableState::Arriving),
         {},
         {},
         {note(K::FirstTableArriving)}},
        {"session_table_shown", loaded(), threeRows, session(), {}, {}, {}},
        {"next_table_arriving",
         loaded(),
         threeRows,
         session(LiveTableState::Arriving),
         {},
         {},
         {note(K::NextTableArriving)}},
        // The port lost while a table arrived: that table is cut, never completed; the log
        // ends inside it should the session end then.
        {"table_cut_by_the_loss", loaded(), threeRows, cutByTheLoss, {}, {}, {}},
        {"ended_while_the_port_was_lost",
         loaded(),
         threeRows,
         endedWhileLost,
         {},
         {},
         {note(K::LogEndsInsideTable)}},
        {"provisional", loaded(), threeRows, provisional, {}, {}, {note(K::Provisional)}},
        {"provisional_and_more_rows_arriving",
         loaded(),
         threeRows,
         provisionalGrowing,
         {},
         {},
         {note(K::NextTableArriving), note(K::Provisional)}},
        {"held_line", loaded(10), threeRows, heldLine, {}, {}, {held(7, 500, 501)}},
        {"held_line_unreadable",
         loaded(10),
         threeRows,
         heldUnreadable,
         {},
         {},
         {held(7, std::nullopt, std::nullopt, "'x12' is not a valid integer value")}},
        {"held_line_after_a_failed_table",
         table(LoadOutcome::Failed, 4, 10, 2),
         {{false, 100, 103}},
         heldLine,
         {},
         {},
         {held(7, 500, std::nullopt), readUpTo(7, 1),
          textNote(K::ReadError, "'2O05' is not a valid integer value")}},
        {"applied_by_the_quiet_time",
         loaded(500, 6),
         threeRows,
         appliedQuiet,
         {},
         {},
         {lineNote(K::OpticalAppliedQuiet, 7, 500)}},
        {"applied_making_the_read_fail",
         badOptical(),
         threeRows,
         appliedQuiet,
         {},
         {},
         {lineNote(K::OpticalAppliedQuiet, 7),
          textNote(K::ReadError, "'x12' is not a valid integer value")}},
        {"moved_to_the_next_table",
         loaded(10),
         threeRows,
         moved,
         {},
         {},
         {note(K::NextTableArriving), lineNote(K::OpticalMoved, 7, 10)}},
        {"moved_from_a_failed_table",
         table(LoadOutcome::Failed, 4, 10, 2),
         none,
         moved,
         {},
         {},
         {note(K::NextTableArriving), lineNote(K::OpticalMoved, 7), readUpTo(6, 0),
          textNote(K::ReadError, "'2O05' is not a valid integer value")}},
        {"passed_on_to_the_next_table",
         loaded(10),
         threeRows,
         passedOn,
         {},
         {},
         {note(K::NextTableArriving), lineNote(K::OpticalPassedOn, 7)}},
        // The line that counted and went on is the one told.
        {"moved_and_passed_on",
         loaded(10),
         threeRows,
         movedAndPassedOn,
         {},
         {},
         {note(K::NextTableArriving), lineNote(K::OpticalMoved, 7, 10)}},
        {"no_optical_line_yet_taken_as_0",
         loaded(0, std::nullopt),
         threeRows,
         session(),
         {},
         {},
         {offsetNote(K::NoOpticalLineYet, 0)}},
        {"no_optical_line_yet_carried_over",
         loaded(120, std::nullopt),
         threeRows,
         session(),
         basicLog,
         {},
         {offsetNote(K::NoOpticalLineYet, 120, basicLog)}},
        {"session_table_without_rows", loaded(), none, session(), {}, {}, {note(K::NoRows)}},
        {"session_doubled_line_ends",
         doubled(),
         none,
         session(),
         {},
         {},
         {note(K::DoubledLineEnds)}},
        {"session_row_fails",
         table(LoadOutcome::Failed, 4, 120, 2),
         {{false, 100, 103}},
         session(),
         {},
         {},
         {readUpTo(7, 1), textNote(K::ReadError, "'2O05' is not a valid integer value")}},
        {"all_a_running_session_can_say",
         loaded(500, std::nullopt),
         {{true, int32Min, int32Max}}, // its Delta wraps to -1
         everything,
         basicLog,
         {},
         {note(K::NextTableArriving), note(K::Provisional),
          lineNote(K::OpticalAppliedQuiet, 7, 500), lineNote(K::OpticalPassedOn, 10),
          offsetNote(K::NoOpticalLineYet, 500, basicLog), wrappedSlots({1})}},

        // A session that ended.
        {"applied_as_the_session_ended",
         loaded(500, 6),
         threeRows,
         appliedAtEnd,
         {},
         {},
         {lineNote(K::OpticalAppliedAtEnd, 7, 500)}},
        {"ended_inside_a_table",
         loaded(),
         threeRows,
         endedArriving,
         {},
         {},
         {note(K::LogEndsInsideTable)}},
        {"ended_inside_a_line",
         loaded(),
         threeRows,
         endedInLine,
         {},
         {},
         {note(K::LogEndsInsideLine)}},
        {"ended_inside_a_table_and_a_line",
         loaded(),
         threeRows,
         endedArrivingInLine,
         {},
         {},
         {note(K::LogEndsInsideTable)}},
        {"ended_without_a_table", std::nullopt, none, endedWithoutTable, {}, {}, {}},
        {"ended_on_a_failed_table_unchecked",
         table(LoadOutcome::Failed, 4, 120, 2),
         none,
         endedArriving,
         {},
         ownerUnknown,
         {textNote(K::WritersUnchecked, ownerUnknown), readUpTo(6, 0),
          textNote(K::ReadError, "'2O05' is not a valid integer value"),
          note(K::LogEndsInsideTable)}},

        // The results as the ticks make them: the numbers stay as calculated, in 32-bit two's
        // complement, and every wrap is named.
        {"ordinary_results", loaded(120), {{true, 100, 97}, {false, 0, 1000}}, {}, {}, {}, {}},
        {"word_edges", loaded(0), {{true, 0, 65535}}, {}, {}, {}, {}},
        {"lowest_word", loaded(-32768), {{true, 0, 0}}, {}, {}, {}, {}},
        {"delta_wraps",
         loaded(0),
         {{false, 5, 5}, {true, int32Max, int32Min}},
         {},
         {},
         {},
         {wrappedSlots({2})}},
        {"two_slots_wrap_unticked",
         loaded(0),
         {{false, int32Max, -2}, {true, 0, 0}, {false, -2, int32Max}},
         {},
         {},
         {},
         {wrappedSlots({1, 3})}},
        // The first ten are named, the rest counted: a line of a few words for any table.
        {"ten_slots_wrap", loaded(0), wrappingRows(10), {}, {}, {}, {wrappedSlots(firstSlots(10))}},
        {"eleven_slots_wrap",
         loaded(0),
         wrappingRows(11),
         {},
         {},
         {},
         {wrappedSlots(firstSlots(10), 1)}},
        {"every_slot_of_a_huge_table_wraps",
         loaded(0),
         wrappingRows(300000),
         {},
         {},
         {},
         {wrappedSlots(firstSlots(10), 299990)}},
        {"sum_wraps",
         loaded(0),
         {{true, 0, int32Max}, {true, 0, int32Max}},
         {},
         {},
         {},
         {note(K::SumWrapped)}},
        {"new_value_wraps",
         loaded(int32Max),
         {{true, 0, 1}},
         {},
         {},
         {},
         {newValueNote(K::NewValueWrapped, int32Min),
          newValueNote(K::NewValueBeyondWord, int32Min)}},
        {"beyond_a_word",
         loaded(69990),
         {{true, 0, 10}},
         {},
         {},
         {},
         {newValueNote(K::NewValueBeyondWord, 70000)}},
        {"below_a_word",
         loaded(-32768),
         {{true, 0, -1}},
         {},
         {},
         {},
         {newValueNote(K::NewValueBeyondWord, -32769)}},
        // No numbers, no notes on them: the rows of a failed read, a capture without data.
        {"wrapped_rows_of_a_failed_read",
         table(LoadOutcome::Failed, 4, int32Max, 2),
         {{true, int32Max, int32Min}},
         {},
         {},
         {},
         {readUpTo(7, 1)}},
        {"offset_of_no_mapping_data",
         table(LoadOutcome::NoLines, 0, 69990, std::nullopt),
         none,
         {},
         {},
         {},
         {note(K::NoMappingData)}},
        {"all_a_file_and_its_ticks_can_say",
         loaded(int32Min, std::nullopt),
         {{true, 0, int32Max}, {true, 0, int32Max}, {true, int32Min, int32Max}},
         {},
         basicLog,
         ownerUnknown,
         {textNote(K::WritersUnchecked, ownerUnknown),
          offsetNote(K::NoOpticalLine, int32Min, basicLog), wrappedSlots({3}), note(K::SumWrapped),
          newValueNote(K::NewValueWrapped, int32Max),
          newValueNote(K::NewValueBeyondWord, int32Max)}},
    };
}

// Carries only the parameter. The cases run under the suite name Cases/Notes, so the plain test
// named Notes below does not clash with them.
class Notes : public testing::TestWithParam<NotesCase>
{
};

} // namespace

TEST_P(Notes, AreTheKindsWithTheirNumbers)
{
    const NotesCase& c = GetParam();
    // A named local, so that the records last until numbersNotes has returned.
    const std::vector<SlotRecord> rows = rowsOf(c.rows);
    NumbersFacts facts;
    // Points into the parameter, which outlives the test body; null says that nothing was read.
    facts.table = c.table ? &*c.table : nullptr;
    facts.rows = rows;
    facts.carriedFrom = c.carriedFrom;
    facts.writersUnchecked = c.writersUnchecked;
    // Null says that the facts are of a capture file and not of a session.
    facts.session = c.session ? &*c.session : nullptr;
    facts.tableNumber = c.tableNumber;
    facts.tableCount = c.tableCount;
    // Compares the lists in order, so a note too many, one missing or two exchanged fails the
    // case.
    EXPECT_EQ(numbersNotes(facts), c.notes);
}

INSTANTIATE_TEST_SUITE_P(Cases, Notes, testing::ValuesIn(notesCases()),
                         [](const testing::TestParamInfo<NotesCase>& info) {
                             // Without this the tests would be numbered, and a failure would not
                             // say which case it was.
                             return info.param.name;
                         });

// Every kind is told by some case above, and only the results' own and a held line's New Value
// follow the ticks.
TEST(Notes, EveryKindIsCovered)
{
    // Gathers kinds from the expected notes, not from what numbersNotes returns, so this test
    // checks the list of cases itself.
    std::set<NoteKind> told;
    for (const NotesCase& c : notesCases()) {
        for (const NumbersNote& n : c.notes)
            told.insert(n.kind);
    }
    // The loops below rely on the kinds running from 0 without gaps and on this one being the
    // last. A kind added after it must take its place here to be covered.
    const auto last = static_cast<int>(NoteKind::NewValueBeyondWord);
    for (int kind = 0; kind <= last; ++kind)
        EXPECT_EQ(told.count(static_cast<NoteKind>(kind)), 1u) << "kind " << kind;
    // These depend on which rows are ticked or on their Deltas. OpticalHeld is among them because
    // its New Value uses the average of the ticked rows: ticking only the first of threeRows would
    // make it 503 in place of 501.
    const std::set<NoteKind> ticks = {NoteKind::OpticalHeld, NoteKind::DeltasWrapped,
                                      NoteKind::SumWrapped, NoteKind::NewValueWrapped,
                                      NoteKind::NewValueBeyondWord};
    // Checks both ways: the kinds in the set must follow the ticks, and every other kind must not.
    for (int kind = 0; kind <= last; ++kind)
        EXPECT_EQ(followsTheTicks(static_cast<NoteKind>(kind)),
                  ticks.count(static_cast<NoteKind>(kind)) == 1)
            << "kind " << kind;
}
