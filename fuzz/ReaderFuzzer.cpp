// libFuzzer target over the whole capture reader: bytes in, a capture text, one load result,
// its rows put into the slot table with the results recomputed as the window does, and either
// rows or a clear error out; the same bytes also drive the capture view's cursor and selection
// rules over that text. Besides the sanitizers, it checks what must hold for any input and
// stops on the first violation.
#include "CaptureReader.h"
#include "CaptureText.h"
#include "CaptureTextLines.h"
#include "Data.h"
#include "OffsetCalculation.h"
#include "ResultText.h"
#include "SparseCaptureText.h"
#include "TextSelection.h"
#include "UserFacingError.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace corvane;

namespace {

// Unlike assert, this also checks in builds that define NDEBUG. The abort makes libFuzzer report
// the input as a crash, and the text on stderr tells which rule broke.
void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "violated: %s\n", what);
        std::abort();
    }
}

bool isBreak(char c)
{
    return c == '\r' || c == '\n';
}

// The lines cover the bytes exactly: each one followed by CR LF, CR or LF, the last one
// perhaps by nothing; no line holds a break.
void checkLines(const CaptureText& text, std::string_view bytes)
{
    require(text.bytes() == bytes, "the bytes are kept as they are");
    std::size_t at = 0;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < text.lineCount(); ++i) {
        const std::string_view line = text.line(i);
        // Comparing addresses, not contents, also proves that each line is a view into the kept
        // bytes and not a copy. `at` is the offset where the next line must start.
        require(line.data() == text.bytes().data() + at,
                "a line starts where the one before ended");
        for (const char c : line)
            require(!isBreak(c), "a line holds no break");
        at += line.size();
        longest = std::max(longest, line.size());
        // `at` now stands on the break that ends the line. Having no byte left here means that the
        // line has no break, which only the last one may lack.
        require(at < bytes.size() || i + 1 == text.lineCount(), "only the last line may end bare");
        if (at < bytes.size())
            at += bytes.compare(at, 2, "\r\n") == 0 ? 2 : 1;
        // The byte before `at` is the last of the line's break, or of the line itself when it ends
        // bare. A break thus belongs to the line it ends, and a text ending in a break has no
        // extra empty line after it.
        require(text.lineAt(at - 1) == i, "lineAt finds the line of its last byte");
    }
    require(at == bytes.size(), "the lines cover every byte");
    require(text.longestLineLength() == longest, "the longest line is the longest");
}

std::optional<std::size_t> lastLineByLines(const CaptureText& text, std::string_view mark)
{
    for (std::size_t i = text.lineCount(); i-- > 0;) {
        if (text.line(i).find(mark) != std::string_view::npos)
            return i;
    }
    return std::nullopt;
}

// The whole text must be one number that fits 32 bits: a leading plus sign, a space or anything
// after the digits fails, as does an empty text.
void checkText(const std::string& shown)
{
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(shown.data(), shown.data() + shown.size(), value);
    require(ec == std::errc() && end == shown.data() + shown.size(), "a decimal text reads back");
}

// Recomputes the derived fields from the numbers beside them, so a text left over from an earlier
// calculation would not match its number.
void checkResults(const OffsetResults& results)
{
    require(results.newOffset == wrapAdd(results.opticalOffset, results.averageDelta),
            "new offset = optical offset + average delta");
    require(results.newOffsetText == decimalText(results.newOffset), "new offset text");
    require(results.newOffsetHex == hexWordText(results.newOffset), "new offset hex");
    require(results.averageDeltaHex == hexWordText(results.averageDelta), "average delta hex");
    checkText(results.opticalOffsetText);
    checkText(results.averageDeltaText);
    require(results.newOffsetHex.size() == 6 && results.newOffsetHex.rfind("0x", 0) == 0,
            "a hex word is 0x and four digits");
}

// Letters and digits of ASCII, "_" and the upper half: any table will do for the rules below.
CaptureTextLines::WordBytes wordBytes()
{
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    CaptureTextLines::WordBytes table{};
    for (int b = 0; b < 256; ++b)
        table[b] = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                   b == '_' || b >= 0xC0;
    return table;
}

// A column equal to the line's length is allowed, because the cursor may stand after the last
// character. A text without lines has no line to measure, so its one valid place is the default
// position.
bool inside(const LineSource& lines, CapturePos pos)
{
    if (lines.lineCount() == 0)
        return pos == CapturePos{};
    return pos.line >= 0 && pos.line < lines.lineCount() && pos.column >= 0 &&
           pos.column <= lines.lineLength(pos.line);
}

// Moves the cursor as the bytes say (each byte a move, with or without Shift) and checks that
// every place stays inside the text and the word and character moves keep their rules.
void checkSelection(const std::shared_ptr<const CaptureText>& text, std::string_view script)
{
    static const CaptureTextLines::WordBytes table = wordBytes();
    const CaptureTextLines lines(text, table);
    TextSelection selection(lines);
    // Counts the moves by taking EndOfDocument as the last enumerator. A move added after it would
    // never be tried here.
    constexpr int moves = static_cast<int>(TextSelection::Move::EndOfDocument) + 1;
    // At most 64 moves are made, so a long input does not slow down each run.
    for (const char c : script.substr(0, 64)) {
        const auto byte = static_cast<unsigned char>(c);
        // One byte drives the whole step: its remainder picks the move, `1 + byte % 7` gives a
        // count from 1 to 7, and the top bit stands for Shift. Byte 0x85 is 133, which divides by
        // 7 exactly, so its count is 1, with Shift held.
        const auto move = static_cast<TextSelection::Move>(byte % moves);
        const CapturePos before = selection.cursor();
        const CapturePos target = selection.moved(move, 1 + byte % 7);
        selection.moveTo(target, (byte & 0x80) != 0, TextSelection::isVertical(move));
        const CapturePos after = selection.cursor();
        require(inside(lines, after) && inside(lines, selection.anchor()),
                "the cursor and the anchor stay inside the text");
        require(selection.start() <= selection.end(), "the selection starts before it ends");
        if (move == TextSelection::Move::NextChar || move == TextSelection::Move::NextWord)
            require(after >= before, "a forward move never goes back");
        if (move == TextSelection::Move::PreviousChar || move == TextSelection::Move::PreviousWord)
            require(after <= before, "a backward move never goes forward");
        // At the end of the text the cursor cannot advance, and a step back from there would land
        // before the starting place, so that case is left out. When the check runs, the cursor
        // ends up back at `before` with no Shift, and the word checks below use that place.
        if (move == TextSelection::Move::NextChar && after != before) {
            selection.moveTo(selection.moved(TextSelection::Move::PreviousChar, 1), false);
            require(selection.cursor() == before, "a character forward and back returns");
        }
        // The loop below looks up each column on the start's line, so it relies on a word never
        // crossing a line. When both ends are equal, there is no character to check.
        const CapturePos start = selection.wordStart(selection.cursor());
        const CapturePos end = selection.wordEnd(selection.cursor());
        require(start <= selection.cursor() && selection.cursor() <= end, "a word holds its place");
        for (long long column = start.column; column < end.column; ++column)
            require(lines.isWordChar(start.line, column), "a word holds only word characters");
        // Only bytes whose low four bits are all set, such as 0x1F, select the word. The selection
        // is compared with the ends computed above, and the next byte's move starts from it.
        if (byte % 16 == 15) {
            selection.selectWordAt(selection.cursor());
            require(selection.start() == start && selection.end() == end, "the word is selected");
        }
    }
    selection.selectAll();
    require(inside(lines, selection.end()) && selection.start() == CapturePos{},
            "everything is selected");
}

// The report's text without a full line index must load exactly as the window's.
void checkSparseLoad(std::string_view bytes, const ReaderState& carried, const LoadResult& full)
{
    // Both loads start from the same bytes and the same carried state, so a difference can only
    // come from how the two texts find and return their lines.
    const SparseCaptureText sparse = SparseCaptureText::fromBytes(bytes);
    const LoadResult result = loadCapture(sparse, carried);
    require(result.outcome == full.outcome && result.headerLine == full.headerLine &&
                result.opticalOffset == full.opticalOffset &&
                result.opticalSource == full.opticalSource &&
                result.opticalToken == full.opticalToken && result.scrollLines == full.scrollLines,
            "the sparse text loads as the full index");
    // Presence is compared first: once both are known to agree, a message in the full load means
    // that the sparse one also has an error to read.
    require(result.error.has_value() == full.error.has_value() &&
                (!full.error || result.error->message() == full.error->message()),
            "the sparse text fails as the full index");
    // The counts must match before the loop, which indexes both lists by the full load's size.
    require(result.rows.size() == full.rows.size(), "the sparse text reads as many rows");
    for (std::size_t i = 0; i < full.rows.size(); ++i) {
        const SlotRecord& a = result.rows[i];
        const SlotRecord& b = full.rows[i];
        // The thickness is compared as raw bytes and not with ==, so both loads must produce
        // exactly the same representation.
        require(a.slot == b.slot && a.calc == b.calc && a.meas == b.meas &&
                    std::memcmp(&a.thick, &b.thick, sizeof a.thick) == 0,
                "the sparse text reads the same rows");
    }
}

// Every table listed reads as the bytes from the start to the end of its last row read as a
// capture of their own; the last one as the whole capture. Listing finds a table exactly where
// loading finds a header.
void checkTables(const CaptureText& text, const ReaderState& carried, const LoadResult& full)
{
    const std::vector<MappingTable> tables = listMappingTables(text);
    require(tables.empty() == (text.lastLineContaining(mappingHeaderMark).value_or(0) == 0),
            "a table for every header after the first line");
    for (std::size_t k = 0; k < tables.size(); ++k) {
        const LoadResult table = loadMappingTable(text, tables[k], carried);
        const LoadResult own = k + 1 == tables.size()
                                   ? full
                                   : loadCapture(CaptureText::fromBytes(text.bytes().substr(
                                                     0, text.lineStart(tables[k].lastLine + 1))),
                                                 carried);
        require(table.outcome == own.outcome && table.headerLine == own.headerLine &&
                    table.rows.size() == own.rows.size() &&
                    table.opticalOffset == own.opticalOffset &&
                    table.opticalLine == own.opticalLine &&
                    table.error.has_value() == own.error.has_value(),
                "a table reads as its own bytes");
    }
}

} // namespace

// Runs once per input and keeps no state that depends on earlier inputs. The text itself is
// checked first, then the load, then the slot table, because each later check uses the earlier
// results as its reference. A violated rule aborts inside `require`, so every normal return is 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto shared = std::make_shared<const CaptureText>(CaptureText::fromBytes(bytes));
    const CaptureText& text = *shared;
    checkLines(text, bytes);
    checkSelection(shared, bytes);
    // These slow searches are the reference for the text's own search and, further down, for the
    // outcome of the load.
    const auto header = lastLineByLines(text, "waf#");
    const auto optical = lastLineByLines(text, "Optical");
    require(text.lastLineContaining("waf#") == header, "the last header line");
    require(text.lastLineContaining("Optical") == optical, "the last Optical line");

    // The two values differ from each other and from 0, so the checks below can tell a value that
    // was kept from one that was cleared or mixed up with the other.
    const ReaderState carried{77, 5}; // as left by a previous capture
    const LoadResult result = loadCapture(text, carried);
    require((result.outcome == LoadOutcome::Failed) == result.error.has_value(),
            "an error exactly when the load failed");
    checkSparseLoad(bytes, carried, result);
    checkTables(text, carried, result);

    TdtmData module;
    // Stays empty until the module asks for new results, so its presence shows whether the load
    // led to a recalculation.
    std::optional<OffsetResults> shown;
    // Has to be set before takeLoad, or the update that the load triggers would be missed. The
    // lambda holds references to locals and reads the table at the time of the call, so it sees
    // the rows just taken.
    module.setResultsUpdate(
        [&] { shown = calculateOffset(module.tblData.records(), result.opticalOffset); });
    const std::vector<SlotRecord>& rowsRead = result.rows; // the table takes a copy
    module.takeLoad(result.outcome, result.rows);
    const TSlotTable& table = module.tblData;

    switch (result.outcome) {
    case LoadOutcome::NoLines:
        require(size == 0 && !shown && result.opticalOffset == 77 && result.scrollLines == 5,
                "an empty capture changes nothing");
        return 0;
    case LoadOutcome::NoData:
        require(header.value_or(0) == 0, "no data only without a header after line 0");
        // Here the offset drops to 0, while a loaded capture without an Optical line keeps the
        // carried 77.
        require(table.recordCount() == 0 && result.opticalOffset == 0 &&
                    result.opticalSource == OpticalSource::Cleared,
                "no data clears");
        require(result.scrollLines == 5, "no data keeps the scroll count");
        require(shown.has_value(), "no data shows results");
        checkResults(*shown);
        return 0;
    case LoadOutcome::Failed: {
        const std::string& message = result.error->message();
        require(!message.empty(), "an error says something");
        // A token shows at most 80 bytes, each as up to three bytes of UTF-8.
        require(message.size() < 400, "an error message stays short");
        require(std::none_of(message.begin(), message.end(),
                             [](char c) {
                                 // Where plain char is signed, the bytes of a multi-byte UTF-8
                                 // character are negative and would wrongly pass for control
                                 // bytes.
                                 const auto b = static_cast<unsigned char>(c);
                                 return b < 0x20 || b == 0x7F;
                             }),
                "no control byte reaches a message");
        require(!errorBoxText(message).empty(), "an error box text");
        require(!shown, "a failed load shows no numbers");
        require(result.scrollLines == 5, "a failed load keeps the scroll count");
        require(table.recordCount() == rowsRead.size(), "the rows read before the failure stay");
        // The rows before the failing one stay; the failing one never appears.
        for (std::size_t row = 0; row < table.recordCount(); ++row) {
            // Rows follow the header without a gap, so row 0 is the line right after it.
            const std::string_view line = text.line(result.headerLine + 1 + row);
            require(!line.empty() && line.front() == ' ', "kept rows begin with a space");
            require(!table.record(row).select, "a failed load ticks nothing");
        }
        return 0;
    }
    case LoadOutcome::Loaded:
        break;
    }

    require(shown.has_value(), "every load shows results");
    checkResults(*shown);
    require(header.value_or(0) == result.headerLine && result.headerLine > 0,
            "the last header is read");
    require((result.opticalSource == OpticalSource::ThisCapture) == optical.has_value(),
            "Optical found when present");
    if (!optical)
        require(result.opticalOffset == 77, "no Optical line keeps the previous offset");
    require(result.scrollLines == static_cast<std::int32_t>(result.headerLine) - 2,
            "scroll to the header");
    const std::size_t rows = table.recordCount();
    require(rows == rowsRead.size(), "every row read reaches the table");
    for (std::size_t row = 0; row < rows; ++row) {
        const std::string_view line = text.line(result.headerLine + 1 + row);
        require(!line.empty() && line.front() == ' ', "rows begin with a space");
        const SlotRecord& r = table.record(row);
        // A fresh load starts with exactly one slot ticked, which the check of the average at the
        // end depends on.
        require(r.select == (row == 0), "only the first row is ticked");
        require(r.slot == rowsRead[row].slot && r.calc == rowsRead[row].calc &&
                    r.meas == rowsRead[row].meas,
                "the table holds the rows read");
        // `hex` holds the same number as `delta`, not a text. With calc 100 and meas 97, both are
        // -3.
        require(r.delta == wrapSub(r.meas, r.calc) && r.hex == r.delta, "delta = meas - calc");
        (void)thicknessText(r.thick);
    }
    const std::size_t after = result.headerLine + 1 + rows;
    require(after == text.lineCount() || text.line(after).empty() ||
                text.line(after).front() != ' ',
            "the rows end at a line that is not a row");
    require(shown->opticalOffset == result.opticalOffset, "the results use the offset read");
    // With a single slot ticked, the average is that slot's own delta. A header without rows is
    // also a valid load, and then there is no record 0 to compare.
    if (rows > 0)
        require(shown->selectedCount == 1 && shown->averageDelta == table.record(0).delta,
                "after loading the first row alone counts");
    return 0;
}
