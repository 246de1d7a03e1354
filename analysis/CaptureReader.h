#pragma once

#include "CaptureLines.h"
#include "IndexedCaptureLines.h"
#include "SlotRecord.h"
#include "UserFacingError.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The mapping header as the A14 prints it. Only "waf#" is looked for; the whole line is what a
// view of the capture must have room for.
inline constexpr std::string_view printedMappingHeader =
    "waf#  slot#     min     mid    max    low    mid    high    thickness   status";

// What the reader looks for in a capture's lines. Whoever reads lines as they come (a live
// session) asks these instead of spelling the marks again.
inline constexpr std::string_view mappingHeaderMark = "waf#";
inline constexpr std::string_view opticalMark = "Optical";

// A mapping header: a line holding "waf#", except the capture's first line, which counts as
// none.
bool isMappingHeader(std::size_t index, std::string_view line);
// A mapping row: a line right under a header, or under a row, that begins with a space (a tab
// does not count).
bool isMappingRow(std::string_view line);
// A line the optical offset may come from: it holds "Optical".
bool isOpticalLine(std::string_view line);

// What one load hands on to the next: the optical offset stays when a capture has none, and
// the scroll count stays when a capture has no mapping table.
struct ReaderState
{
    std::int32_t opticalOffset = 0; // optical offset to slot 1
    std::int32_t scrollLines = 0;   // mapping header index - 2
};

enum class LoadOutcome
{
    NoLines, // an empty capture: nothing to change
    NoData,  // no mapping header: the table is to be emptied and the offset set to 0
    Loaded,  // the mapping rows were read (perhaps none)
    Failed,  // a row or the "Optical" line could not be read; see `error`
};

enum class OpticalSource
{
    ThisCapture, // read from the capture's last "Optical" line
    CarriedOver, // the capture has none: the previous load's offset stays
    Cleared,     // no mapping data: the offset is 0
};

// The last optical offset line: its index, its value, and the value as written.
struct OpticalReading
{
    std::size_t line = 0;
    std::int32_t value = 0;
    std::string token;
};

// Everything one capture yields, as a plain value.
struct LoadResult
{
    LoadOutcome outcome = LoadOutcome::NoLines;
    std::size_t headerLine = 0; // the last mapping header; 0 when there is none or the
                                // "Optical" line failed first
    // The mapping rows in capture order (on a failure, the rows before it), none ticked; the
    // slot table sets their calculated fields when it takes them.
    std::vector<SlotRecord> rows;
    std::int32_t opticalOffset = 0;
    OpticalSource opticalSource = OpticalSource::CarriedOver;
    std::string opticalToken;               // the value as written, when read from this capture
    std::optional<std::size_t> opticalLine; // and the line it was read from
    std::int32_t scrollLines = 0;           // headerLine - 2 once loaded, else carried over
    std::optional<UserFacingError> error;   // set exactly when the outcome is Failed
    // No row was read because the line after the header is empty and the one after it would
    // be a row: the mark of a capture whose every line break was written twice (CR CR LF, or
    // LF CR, from a terminal program that adds a CR to every LF).
    bool doubledLineEnds = false;

    // What the next load carries over.
    ReaderState state() const { return {opticalOffset, scrollLines}; }
};

// Reads a capture's last mapping table: the last line containing "waf#" is its header (one on
// the first line counts as none), the lines after it that begin with a space are its rows, and
// the last line containing "Optical" gives the optical offset. Throws nothing a capture can
// cause: a row or an "Optical" line that cannot be read ends the load with the error in the
// result. Searches from the end; never looks at the tables before the last.
LoadResult loadCapture(const CaptureLines& text, const ReaderState& carried);

// One mapping table of a capture and the "Optical" line its optical offset comes from. The
// tables of a capture take their "Optical" lines by one rule: a line belongs to the table it
// is part of (its header or a row), else to the first table whose header comes after it; the
// lines after the last table belong to the last table. A table's offset comes from the last
// line that belongs to it, else from the nearest earlier table that has one, else it is the
// one carried over. So the last table takes the capture's last "Optical" line, wherever it
// stands, as loadCapture does.
struct MappingTable
{
    std::size_t headerLine = 0;
    std::size_t lastLine = 0; // its last row, or the header when it has none
    std::optional<std::size_t> opticalLine;

    bool operator==(const MappingTable&) const = default;
};

// Every mapping table of a capture, in order, in one pass over all its lines: for the user who
// asks about a table before the last. None when the capture has no mapping header.
std::vector<MappingTable> listMappingTables(const CaptureLines& text);

// Reads one table of `text` as listMappingTables found it: its rows and its optical offset, or
// the error of its own rows or of the "Optical" line it takes. The other tables' rows and lines
// play no part. The last table gives what loadCapture gives.
LoadResult loadMappingTable(const CaptureLines& text, const MappingTable& table,
                            const ReaderState& carried);

// How many first bytes of `text` give `table` as their last table, with its own rows and
// optical offset: up to the end of its last row, or of the "Optical" line it takes when that
// comes later. A record of a table before the last names them, and their digest.
std::size_t bytesGivingTable(const IndexedCaptureLines& text, const MappingTable& table);

// Index of the last line containing "waf#", or 0 when there is none.
std::size_t findMappingHeader(const CaptureLines& text);

// The value after the first token ending in ")" on the last line containing "Optical"; nothing
// when there is no such line. Throws UserFacingError when that value is missing or not a number.
std::optional<OpticalReading> readOpticalOffset(const CaptureLines& text);

// The same for line `line`, whatever it holds.
OpticalReading readOpticalLine(const CaptureLines& text, std::size_t line);

// The four lines shown instead of a capture that holds no mapping table.
std::vector<std::string> noDataReport(const std::string& captureFile);

} // namespace corvane
