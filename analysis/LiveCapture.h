#pragma once

#include "CaptureReader.h"
#include "GrowingCaptureText.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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
    OpticalOffset, // the same rows with another "Optical" line: one held after the table now
                   // counts for it, or one that counted went on to the next table's header
};

struct LiveUpdate
{
    TableChange change = TableChange::None;
    // Set exactly when `change` is not None: the reader's result for the table shown, the same
    // as the reader gives for the session log's first shownBytes() bytes.
    std::optional<LoadResult> result;
};

// An "Optical" line that arrived after the table shown, with no mapping header after it yet.
struct HeldOptical
{
    std::size_t line = 0;
    std::optional<std::int32_t> value; // nothing when the line cannot be read
    std::string error;                 // why, then

    bool operator==(const HeldOptical&) const = default;
};

// What a session's notes tell of it (LiveCapture::facts()): a copy, kept by whoever shows it.
struct SessionFacts
{
    LiveTableState tableState = LiveTableState::NoTable;
    bool provisional = false;
    std::optional<HeldOptical> held;
    std::optional<std::size_t> applied;
    bool appliedAtEnd = false; // the session ended with the line held (else the port went quiet)
    std::optional<std::size_t> moved;
    std::optional<std::size_t> passedOn;
    bool ended = false;
    bool endsInsideLine = false;
    bool lost = false; // the link to the port is lost: the table arriving was cut

    bool operator==(const SessionFacts&) const = default;
};

// A session read as it arrives: the bytes go into a growing capture text, and the reader's
// rules run on it (the "waf#" headers, the rows that begin with a space, the "Optical" lines).
// A table counts once it is complete: when a line that does not begin with a space follows its
// rows, or when the port has been quiet after a row. A table completed by a quiet pause may
// grow: more rows under its header extend it. Results come only from the last complete table,
// never from one still arriving; chatter after it changes nothing.
//
// The table shown takes its optical offset by the reader's rule for a capture's tables: from
// the last "Optical" line among or before its own lines. A later "Optical" line is held: a
// mapping header after it makes it the next table's; the port going quiet, or the session
// ending, with no header after it makes it the table shown's, as the log read as a file has
// it. A header that comes after it was applied takes it back to the next table.
// Each update costs what arrived since the last, plus the reading of a table that changed.
//
// A session whose link to the port is lost and comes back is read in parts, one per log: the
// bytes after the gap never join those before it. The table shown stays until a table of the
// new part completes.
class LiveCapture
{
public:
    // `carried` is what the window carries into a load: the optical offset stays when the
    // session has no "Optical" line.
    explicit LiveCapture(const ReaderState& carried, std::size_t blockSize = std::size_t{1} << 20);

    // Bytes as the port delivered them.
    LiveUpdate receive(std::string_view bytes);
    // The port has been quiet for the quiet time: a CR received last ends its line, a table
    // whose last line is a row counts as complete, and a held "Optical" line counts for the
    // table shown.
    LiveUpdate quiet();
    // The session has ended: a CR received last ends its line and a held "Optical" line counts
    // for the table shown. A table still arriving stays so: the last complete one is kept.
    LiveUpdate end();
    // The link to the port was lost: the part received so far ends. A CR received last ends its
    // line; a line still arriving stays cut, and so does a table still arriving: no pause and
    // no byte after the gap completes either. A held "Optical" line counts for the table shown,
    // as when the port goes quiet (the part's log ends with it).
    LiveUpdate linkLost();
    // The link is back: what arrives from now on is a new part with a text of its own, read as
    // a capture of its own that carries the table shown's optical offset.
    void linkBack();
    bool lost() const { return m_lost; }

    LiveTableState tableState() const;
    // True while the table shown was completed by a quiet pause and no line that ends its rows
    // has followed: more rows may come (some may be arriving).
    bool provisional() const;
    // The reader's result for the last complete table, or nothing before the first.
    const std::optional<LoadResult>& lastComplete() const { return m_shown; }
    // How many of the session's first bytes that result comes from: up to the end of the
    // table's last row, or of a later "Optical" line that counts for it, with its line break.
    // These bytes of the session log, opened as a file, give the same result; 0 before the
    // first table. A held "Optical" line lies after them.
    std::size_t shownBytes() const { return m_shownBytes; }
    // True when the bytes so far end inside a line (the session log would end with it).
    bool endsInsideLine() const { return !m_text->openBytes().empty(); }

    // The "Optical" line held after the table shown, if any.
    const std::optional<HeldOptical>& heldOptical() const { return m_held; }
    // The line after the table shown that counts for it (a pause or the end came before any
    // header): the result's offset comes from it.
    std::optional<std::size_t> appliedOptical() const { return m_applied; }
    // A line that counted for the table shown until a mapping header followed it: it belongs
    // to the table arriving, and the table shown is back to its own offset.
    std::optional<std::size_t> movedOptical() const { return m_moved; }
    // The last "Optical" line after the table shown that a header followed before it counted:
    // it belongs to the table arriving, and the table shown never took it.
    std::optional<std::size_t> passedOnOptical() const;
    // The applied line counted because the session ended (else because the port went quiet).
    bool appliedAtEnd() const { return m_appliedAtEnd; }
    // end() was called.
    bool ended() const { return m_ended; }
    // All of the above, as the notes on the numbers tell them.
    SessionFacts facts() const;

    // The current part's text.
    const GrowingCaptureText& text() const { return *m_text; }
    std::shared_ptr<const GrowingCaptureText> sharedText() const { return m_text; }
    // The parts so far, less one: 0 until the link was lost and came back.
    std::size_t part() const { return m_part; }
    // The part the table shown came from (shownBytes() are its first bytes) and its text; the
    // current one before the first table.
    std::size_t shownPart() const { return m_shown ? m_shownPart : m_part; }
    std::shared_ptr<const GrowingCaptureText> shownText() const
    {
        return m_shown ? m_shownText : m_text;
    }

private:
    // `quiet`: a pause may complete the table; `applyHeld`: a held "Optical" line counts now,
    // `atEnd` because the session ended.
    LiveUpdate review(bool quiet, bool applyHeld, bool atEnd);
    // The table shown is of the current part.
    bool shownHere() const { return m_shown && m_shownPart == m_part; }
    // Line `m_lines - 1` has settled: a new header, a row of the current table or the line
    // that ends it.
    void advance();
    // When the current table is complete, shows it (with a line applied to it, if any).
    void showIfComplete();
    // Reads `table` with the optical offset of line `optical` into the results, unless they
    // show just that.
    void show(const MappingTable& table, std::optional<std::size_t> optical);
    // The line held after the table shown: the last "Optical" line, after its rows, with no
    // header after it and not yet applied.
    std::optional<std::size_t> heldLine() const;
    void readHeld();

    std::shared_ptr<GrowingCaptureText> m_text;
    ReaderState m_carried;
    std::size_t m_blockSize;
    std::size_t m_part = 0;
    bool m_lost = false;

    std::size_t m_lines = 0; // settled lines looked at
    // The last mapping header among them (0: none) and what follows it.
    std::size_t m_header = 0;
    std::size_t m_rows = 0;
    bool m_rowsEnded = false;             // a line that is not a row follows them
    std::optional<std::size_t> m_quietAt; // row count when a quiet pause completed the table
    std::optional<std::size_t> m_optical; // the last "Optical" line
    // The last "Optical" line among or before the current table's lines: its own offset.
    std::optional<std::size_t> m_tableOptical;

    // What the results show: the table and the "Optical" line its offset comes from (its own,
    // or a later one applied to it).
    std::optional<LoadResult> m_shown;
    MappingTable m_shownTable;
    std::optional<std::size_t> m_shownOptical;
    std::size_t m_shownBytes = 0;
    std::size_t m_shownPart = 0;
    std::shared_ptr<GrowingCaptureText> m_shownText;
    std::optional<std::size_t> m_applied;
    bool m_appliedAtEnd = false;
    bool m_ended = false;
    std::optional<std::size_t> m_moved;
    std::optional<HeldOptical> m_held;
};

} // namespace corvane
