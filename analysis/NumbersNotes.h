#pragma once

#include "CaptureReader.h"
#include "LiveCapture.h"
#include "SlotRecord.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvane {

// What the engineer should know about the numbers shown before typing the New Value in, as
// kinds with their numbers. The window, the report and the record word them, each in its own
// place; the order of the kinds is the order they are told in.
enum class NoteKind
{
    // The capture file.
    WritersUnchecked,   // text: why nobody knows whether another program still writes it
    NoMappingData,      // the capture holds no mapping table: the results are zeros, no value
    NotTheLastTable,    // table of count, its header on line: another table was chosen
                        // A session, while it runs.
    NoTableYet,         // no mapping header has arrived
    FirstTableArriving, // the first table is arriving
    NextTableArriving,  // another table is arriving; the grid shows the last complete one
    Provisional,        // the table shown was completed only by the port going quiet
                 // "Optical" lines after a session's table shown (line: the line, counted from 1).
    OpticalAppliedQuiet, // it counts for the table: the port went quiet with no header after
                         // it; offset: the offset now shown (nothing: the table has no numbers)
    OpticalAppliedAtEnd, // the same, because the session ended
    OpticalMoved,        // it counted for the table until a header followed: it belongs to the
                         // table arriving; offset: the table's own, shown again
    OpticalPassedOn,     // a header followed it before it counted: the table arriving's
    OpticalHeld,         // held until a header or the quiet time says whose it is; offset: its
                         // value (nothing: unreadable, text says why); newValue: the New Value
                         // with it (nothing: the table has no numbers)
                         // The table shown.
    ReadUpToLine,        // line: the row that could not be read; count: the rows read above it
    ReadError,           // text: the reader's error, for a session (a file's is its load failing)
    NoOpticalLine,       // no "Optical" line before or in the table; offset: the one taken, text:
                         // the capture it was carried over from (empty: taken as 0)
    NoOpticalLineYet,    // the same in a session: none has come before the table shown
    NoRows,              // a table without rows: no slot is averaged
    DoubledLineEnds,     // no rows because every line break was written twice
                         // A session that ended.
    LogEndsInsideTable,  // a table was arriving: the log opened later would complete it
    LogEndsInsideLine,   // opened later, the log's last line would count as complete
                         // The results as the ticks make them (followsTheTicks).
    DeltasWrapped,       // slotNumbers: the first few whose Meas - Calc wrapped; count: the others
    SumWrapped,          // the sum of the ticked Deltas, and so the Average Delta
    NewValueWrapped,     // newValue: Optical Offset plus Average Delta, wrapped
    NewValueBeyondWord,  // newValue: outside -32768 to 65535, shown as its low 16 bits
};

struct NumbersNote
{
    NoteKind kind = NoteKind::NoRows;
    std::size_t line = 0;                  // a line of the capture, counted from 1
    std::optional<std::int32_t> offset;    // an optical offset
    std::optional<std::int32_t> newValue;  // a New Value
    std::vector<std::int32_t> slotNumbers; // slot numbers named
    std::size_t count = 0;                 // rows read, slots not named, or tables
    std::size_t table = 0;                 // a table of the capture, counted from 1
    std::string text;                      // a reason, or where an offset came from

    bool operator==(const NumbersNote&) const = default;
};

// What the notes are told from.
struct NumbersFacts
{
    // The reader's result for the table shown, its rows taken by the slot table; nothing
    // before a capture was read or a session showed a table.
    const LoadResult* table = nullptr;
    // The slot table's rows with their ticks.
    std::span<const SlotRecord> rows;
    // The capture a carried-over optical offset was read from; empty: the offset is the 0 of
    // the start or of a capture without mapping data.
    std::string carriedFrom;
    // Why nobody knows whether another program still writes the capture file; empty: checked.
    std::string writersUnchecked;
    // The session the table came from, as it stands; nothing for a capture file.
    const SessionFacts* session = nullptr;
    // The table shown among the capture's tables (counted from 1) and how many there are; 0:
    // the capture's tables were not listed, and the last one is shown.
    std::size_t tableNumber = 0;
    std::size_t tableCount = 0;
};

// The slots named in a note on wrapped Deltas; the others are counted, so that a table of every
// row wrapped gives a line of a few words.
inline constexpr std::size_t namedWrappedSlots = 10;

std::vector<NumbersNote> numbersNotes(const NumbersFacts& facts);

// A note that changes with the ticks (the wrapped results, a held line's New Value).
bool followsTheTicks(NoteKind kind);

} // namespace corvane
