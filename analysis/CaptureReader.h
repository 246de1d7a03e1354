#pragma once

#include "CaptureLines.h"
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
    std::string opticalToken;             // the value as written, when read from this capture
    std::int32_t scrollLines = 0;         // headerLine - 2 once loaded, else carried over
    std::optional<UserFacingError> error; // set exactly when the outcome is Failed
    // No row was read because the line after the header is empty and the one after it would
    // be a row: the mark of a capture whose every line break was written twice (CR CR LF, or
    // LF CR, from a terminal program that adds a CR to every LF).
    bool doubledLineEnds = false;

    // What the next load carries over.
    ReaderState state() const { return {opticalOffset, scrollLines}; }
};

// Reads a capture: the last line containing "waf#" is the mapping header (one on the first line
// counts as none), the lines after it that begin with a space are its rows, and the last line
// containing "Optical" gives the optical offset. Throws nothing a capture can cause: a row or
// an "Optical" line that cannot be read ends the load with the error in the result.
LoadResult loadCapture(const CaptureLines& text, const ReaderState& carried);

// Index of the last line containing "waf#", or 0 when there is none.
std::size_t findMappingHeader(const CaptureLines& text);

// The value after the first token ending in ")" on the last line containing "Optical"; nothing
// when there is no such line. Throws UserFacingError when that value is missing or not a number.
std::optional<OpticalReading> readOpticalOffset(const CaptureLines& text);

// The four lines shown instead of a capture that holds no mapping table.
std::vector<std::string> noDataReport(const std::string& captureFile);

} // namespace corvane
