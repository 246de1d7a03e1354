#pragma once

#include "CaptureText.h"
#include "Data.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

// What a load leaves behind for the window; it lives as long as the window.
struct ReaderState
{
    std::int32_t opticalOffset = 0; // kept from the previous load when a file has none
    std::int32_t scrollLines = 0;   // mapping header index - 2
    bool opticalFound = false;      // the last load found an "Optical" line
    std::string opticalToken;       // that line's value exactly as in the file
};

enum class LoadOutcome
{
    NoLines, // an empty capture: nothing changed
    NoData,  // no mapping header: the table emptied, the offset 0, results recomputed
    Loaded,  // rows read, the first one selected
};

// Finds the last cassette mapping table and the last optical offset in a capture and fills
// the slot table. Failures throw AnalysisError; the rows read before a failing row stay.
class CaptureReader
{
public:
    CaptureReader(const CaptureText& text, TdtmData& data, ReaderState& state)
        : m_text(text), m_data(data), m_state(state)
    {
    }

    // The reader keeps a reference: a temporary capture would be gone before it is read.
    CaptureReader(CaptureText&&, TdtmData&, ReaderState&) = delete;

    // Index of the last line containing "waf#", or 0 when there is none (so a header on the
    // first line counts as none). Reads the optical offset first in every case.
    std::size_t FindMappingHeader();

    // Takes the value after the first token ending in ")" on the last line containing
    // "Optical". Returns false, changing nothing, when there is no such line.
    bool ReadOpticalOffset();

    LoadOutcome LoadMappingRows();

    std::size_t headerIndex() const { return m_header; }

private:
    const CaptureText& m_text;
    TdtmData& m_data;
    ReaderState& m_state;
    std::size_t m_header = 0;
};

// The four lines shown instead of a capture that holds no mapping table.
std::vector<std::string> noDataReport(const std::string& captureFile);

} // namespace corvane
