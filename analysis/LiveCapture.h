#pragma once

#include "CaptureReader.h"
#include "GrowingCaptureText.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace corvane {

enum class LiveTableState
{
    NoTable,  // no mapping header yet
    Arriving, // the last mapping header's rows are still coming in
    Complete, // a line that is not a row followed them, or the port went quiet after a row
};

// What a piece of the session changed in the results.
enum class TableChange
{
    None,
    NewTable,      // a table under a new header completed: tick its first slot only
    ExtendedTable, // more rows under the header of the table shown, which a quiet pause had
                   // completed: the ticks stay
    OpticalOffset, // a new "Optical" line after the table shown: the rows are the same
};

struct LiveUpdate
{
    TableChange change = TableChange::None;
    // Set exactly when `change` is not None: the reader's result on the settled lines so far,
    // the same as the reader gives for the session log up to the end of its last settled line.
    std::optional<LoadResult> result;
};

// A session read as it arrives: the bytes go into a growing capture text, and the reader's
// rules run on it (the last "waf#" header, the rows that begin with a space, the last
// "Optical" line). A table counts once it is complete: when a line that does not begin with a
// space follows its rows, or when the port has been quiet after a row. A table completed by a
// quiet pause may grow: more rows under its header extend it. Results come only from the last
// complete table, never from one still arriving; chatter after it changes nothing.
// Each update costs what arrived since the last, plus the reading of a table that completed.
class LiveCapture
{
public:
    // `carried` is what the window carries into a load: the optical offset stays when the
    // session has no "Optical" line.
    explicit LiveCapture(const ReaderState& carried, std::size_t blockSize = std::size_t{1} << 20);

    // Bytes as the port delivered them.
    LiveUpdate receive(std::string_view bytes);
    // The port has been quiet for the quiet time: a CR received last ends its line, and a
    // table whose last line is a row counts as complete.
    LiveUpdate quiet();

    LiveTableState tableState() const;
    // True while the table shown was completed by a quiet pause and no line has followed it.
    bool provisional() const;
    // The reader's result for the last complete table, or nothing before the first.
    const std::optional<LoadResult>& lastComplete() const { return m_shown; }
    // How many of the session's first bytes that result comes from: up to the end of the
    // table's last row, or of a later "Optical" line that changed the result, with its line
    // break. These bytes of the session log, opened as a file, give the same result; 0 before
    // the first table.
    std::size_t shownBytes() const { return m_shownBytes; }
    // True when the bytes so far end inside a line (the session log would end with it).
    bool endsInsideLine() const { return !m_text->openBytes().empty(); }

    const GrowingCaptureText& text() const { return *m_text; }
    std::shared_ptr<const GrowingCaptureText> sharedText() const { return m_text; }

private:
    LiveUpdate review(bool quiet);
    // Line `m_lines - 1` has settled: a new header, a row of the current table or the line
    // that ends it.
    void advance();
    // When the table is complete and the results do not show it as it is (its rows, the last
    // "Optical" line), reads it from the first `lines` settled lines.
    void showIfComplete(std::size_t lines);

    std::shared_ptr<GrowingCaptureText> m_text;
    ReaderState m_carried;

    std::size_t m_lines = 0; // settled lines looked at
    // The last mapping header among them (0: none) and what follows it.
    std::size_t m_header = 0;
    std::size_t m_rows = 0;
    bool m_rowsEnded = false;             // a line that is not a row follows them
    std::optional<std::size_t> m_quietAt; // row count when a quiet pause completed the table
    std::optional<std::size_t> m_optical; // the last line with the optical offset's mark

    // What the results show.
    std::optional<LoadResult> m_shown;
    std::size_t m_shownHeader = 0;
    std::size_t m_shownRows = 0;
    std::optional<std::size_t> m_shownOptical;
    std::size_t m_shownBytes = 0;
};

} // namespace corvane
