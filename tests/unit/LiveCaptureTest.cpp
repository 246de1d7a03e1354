#include "LiveCapture.h"
#include "CaptureReader.h"
#include "CaptureText.h"
#include "SameLoad.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace corvane;

namespace {

const std::string header =
    "waf#  slot#     min     mid    max    low    mid    high    thickness   status";

// A prober session: chatter, a first table ended by the prompt, more chatter, a second table
// with its own "Optical" line before its header, ended by a prompt that has no line break yet.
struct ScriptedSession
{
    struct Table
    {
        std::size_t completesAt; // bytes received when the line after its rows has begun
        std::size_t wholeAt;     // and when that line has been received whole
        std::size_t headerLine;
        std::size_t headerAt; // offset of its header line
    };
    std::string bytes;
    std::vector<Table> tables;

    ScriptedSession()
    {
        add("A14 debug monitor v2.3\r\n> map\r\n");
        add("Optical Offset (to slot 1) 50\r\n");
        const std::size_t firstHeaderAt = bytes.size();
        add(header + "\r\n");
        add("   1     1      900    1000   1100    950   1050   1150     25.0     ok\r\n");
        add("   2     2     1900    2000   2100   1950   2050   2150     25.0     ok\r\n");
        add("   3    13    12900   13000  13100  12920  13020  13120     25.4     ok\r\n");
        tables.push_back({bytes.size() + 1, 0, 3, firstHeaderAt});
        add("> status\r\n");
        tables.back().wholeAt = bytes.size();
        add("axis Z ok\rhome ok\nlamp 4.9 V\r\n");
        add("Optical Offset (to slot 1) 75\r\n");
        const std::size_t secondHeaderAt = bytes.size();
        add(header + "\r\n");
        add("   1     1      900    1000   1100    910   1010   1110     25.2     ok\r\n");
        add("   2    13    12900   13000  13100  12920  13020  13120     25.4     ok\r");
        add("   3    25    24900   25000  25100  24870  24970  25070     25.6     ok\n");
        tables.push_back({bytes.size() + 1, 0, 12, secondHeaderAt});
        add("A14> ");
        tables.back().wholeAt = bytes.size();
    }
    void add(const std::string& text) { bytes += text; }

    // The header line of the last table complete once `received` bytes have arrived.
    std::optional<std::size_t> headerShownAfter(std::size_t received) const
    {
        std::optional<std::size_t> shown;
        for (const Table& table : tables) {
            if (received >= table.completesAt)
                shown = table.headerLine;
        }
        return shown;
    }
};

LoadResult readAsFile(std::string_view bytes, const ReaderState& carried)
{
    return loadCapture(CaptureText::fromBytes(bytes), carried);
}

const ReaderState carried{-12, 7};

// The results are the reader's run rule on the settled lines: the last complete table with the
// "Optical" line that belongs to it, where a line after the table that no header followed yet
// belongs to it only once the port was quiet or the session ended (before that it is held,
// as if a header were about to follow). Always, they are the reader's on the bytes they are
// said to come from, and a held line lies after those.
void expectAgreesWithReader(const LiveCapture& live, std::string_view received)
{
    const std::size_t settledEnd = live.text().lineStart(live.text().settledLineCount());
    const std::string settled(received.substr(0, settledEnd));
    const CaptureText text = CaptureText::fromBytes(settled);
    const std::vector<MappingTable> tables = listMappingTables(text);
    if (live.tableState() == LiveTableState::NoTable) {
        EXPECT_FALSE(live.lastComplete());
        EXPECT_TRUE(tables.empty());
    }
    if (!live.lastComplete()) {
        EXPECT_EQ(live.shownBytes(), 0u);
        EXPECT_FALSE(live.heldOptical());
        return;
    }
    const LoadResult& shown = *live.lastComplete();
    if (live.tableState() == LiveTableState::Complete) {
        ASSERT_FALSE(tables.empty());
        if (shown.opticalLine || !shown.error) {
            EXPECT_EQ(shown.headerLine, tables.back().headerLine);
        }
        // Not yet applied, a line after the table reads as if the next header followed it.
        const CaptureText ahead = CaptureText::fromBytes(settled + "waf#\r\n");
        MappingTable table = listMappingTables(ahead).at(tables.size() - 1);
        if (const std::optional<std::size_t> applied = live.appliedOptical()) {
            EXPECT_GT(*applied, table.lastLine);
            if (!live.heldOptical()) {
                EXPECT_EQ(applied, tables.back().opticalLine) << "the file's last";
            }
            table.opticalLine = applied;
        }
        expectSameLoad(shown, loadMappingTable(text, table, carried));
    } else if (tables.size() >= 2 && tables[tables.size() - 2].headerLine == shown.headerLine) {
        // A new table arriving: the one shown takes no line after it.
        expectSameLoad(shown, loadMappingTable(text, tables[tables.size() - 2], carried));
        EXPECT_FALSE(live.appliedOptical());
    }
    // The results shown are those of the log's first shownBytes() bytes, also while a table
    // arrives after them.
    ASSERT_LE(live.shownBytes(), settledEnd);
    expectSameLoad(shown, readAsFile(received.substr(0, live.shownBytes()), carried));
    if (const std::optional<HeldOptical>& held = live.heldOptical()) {
        EXPECT_GE(text.lineStart(held->line), live.shownBytes());
        EXPECT_EQ(held->value.has_value(), held->error.empty());
        EXPECT_EQ(tables.back().headerLine, shown.headerLine) << "no header after it";
    }
}

// Feeds the session in the pieces given (the byte counts after each piece) and checks every
// update against the reader on the session log so far: the results shown are always those of
// the last table complete, never of one still arriving, with the "Optical" line that belongs
// to it; and once a table has been followed by a whole line, they are those of the whole log
// so far.
void feedAndCheck(const ScriptedSession& session, const std::vector<std::size_t>& cuts)
{
    const std::string_view bytes = session.bytes;
    LiveCapture live(carried, 64);
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        const std::optional<std::size_t> shownBefore = session.headerShownAfter(at);
        const LiveUpdate update = live.receive(bytes.substr(at, cut - at));
        at = cut;
        const std::optional<std::size_t> shown = session.headerShownAfter(at);
        // A new table when one completed; the "Optical" line before the second table's header
        // is that table's, never the first one's.
        if (shown != shownBefore) {
            ASSERT_EQ(update.change, TableChange::NewTable);
        } else {
            ASSERT_EQ(update.change, TableChange::None);
        }
        if (update.change != TableChange::None) {
            ASSERT_TRUE(update.result);
            expectSameLoad(*update.result, readAsFile(bytes.substr(0, live.shownBytes()), carried));
        }

        expectAgreesWithReader(live, bytes.substr(0, at));
        ASSERT_EQ(live.lastComplete().has_value(), shown.has_value());
        if (shown) {
            EXPECT_EQ(live.lastComplete()->headerLine, *shown);
            EXPECT_EQ(live.lastComplete()->opticalOffset, *shown == 3 ? 50 : 75);
        }
        for (const ScriptedSession::Table& table : session.tables) {
            if (at == table.wholeAt) {
                EXPECT_EQ(live.tableState(), LiveTableState::Complete);
                // Read up to the end of its last row: the line after it is not needed.
                EXPECT_EQ(live.shownBytes(), table.completesAt - 1);
                expectSameLoad(*live.lastComplete(), readAsFile(bytes.substr(0, at), carried));
            }
        }
    }
    ASSERT_TRUE(live.lastComplete());
    expectSameLoad(*live.lastComplete(), readAsFile(bytes, carried));
}

} // namespace

TEST(LiveCapture, ResultsEqualTheReaderOnTheLogWhereverTheSessionIsSplit)
{
    const ScriptedSession session;
    const std::size_t size = session.bytes.size();
    for (std::size_t cut = 1; cut < size; ++cut) {
        SCOPED_TRACE("split at " + std::to_string(cut));
        feedAndCheck(session, {cut, size});
        if (testing::Test::HasFailure())
            return;
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i <= size; ++i)
        everyByte.push_back(i);
    feedAndCheck(session, everyByte);
}

TEST(LiveCapture, ResultsEqualTheReaderOnTheLogForRandomPieces)
{
    const ScriptedSession session;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::vector<std::size_t> cuts;
        for (std::size_t at = 0; at < session.bytes.size();) {
            at = std::min(session.bytes.size(), at + 1 + random() % 150);
            cuts.push_back(at);
        }
        feedAndCheck(session, cuts);
        if (testing::Test::HasFailure())
            return;
    }
}

TEST(LiveCapture, ACrLfSplitBetweenTwoReadsIsOneLineEnd)
{
    LiveCapture live(carried);
    live.receive("boot\r\n" + header + "\r\n");
    live.receive("   1     1      900    1000   1100    950   1050   1150     25.0     ok\r");
    // Were the CR a line end of its own, the LF would make an empty line, which ends a table.
    EXPECT_EQ(live.receive("\n").change, TableChange::None);
    EXPECT_EQ(live.receive("   2     2     1900").change, TableChange::None);
    EXPECT_EQ(live.tableState(), LiveTableState::Arriving);
    EXPECT_FALSE(live.lastComplete());
}

TEST(LiveCapture, AQuietPauseAfterARowCompletesTheTableAndMoreRowsExtendIt)
{
    LiveCapture live(carried);
    live.receive("boot\r\nOptical Offset (to slot 1) 50\r\n" + header + "\r\n");
    live.receive("   1     1      900    1000   1100    950   1050   1150     25.0     ok\r");
    EXPECT_EQ(live.tableState(), LiveTableState::Arriving);

    // The pause also settles the CR received last.
    LiveUpdate update = live.quiet();
    EXPECT_EQ(update.change, TableChange::NewTable);
    ASSERT_TRUE(update.result);
    EXPECT_EQ(update.result->rows.size(), 1u);
    EXPECT_TRUE(live.provisional());
    EXPECT_EQ(live.quiet().change, TableChange::None);

    // A row half received when the port goes quiet completes nothing; the table shown is still
    // the one the pause completed.
    update = live.receive("   2     2     1900    2000   2100");
    EXPECT_EQ(update.change, TableChange::None);
    EXPECT_EQ(live.quiet().change, TableChange::None);
    EXPECT_EQ(live.tableState(), LiveTableState::Arriving);
    EXPECT_EQ(live.lastComplete()->rows.size(), 1u);
    EXPECT_TRUE(live.provisional());

    live.receive("   1950   2050   2150     25.0     ok\r\n");
    update = live.quiet();
    EXPECT_EQ(update.change, TableChange::ExtendedTable);
    ASSERT_TRUE(update.result);
    EXPECT_EQ(update.result->rows.size(), 2u);

    // The prompt after it ends the table for good: the results stay as they are.
    EXPECT_EQ(live.receive("> ").change, TableChange::None);
    EXPECT_EQ(live.tableState(), LiveTableState::Complete);
    EXPECT_FALSE(live.provisional());
    EXPECT_EQ(live.quiet().change, TableChange::None);
}

const std::string oneRow =
    "   1     1      900    1000   1100    950   1050   1150     25.0     ok\r\n";

// The audit's session: a run's "Optical" line, its table and a prompt; then the next run's
// "Optical" line, its header and half a row. The next run's line never reaches the table
// shown, while it arrives, when the port goes quiet inside the new table, or at the end.
TEST(LiveCapture, TheNextRunsOpticalLineNeverReachesTheTableShown)
{
    const std::string first = "Optical Offset (to slot 1) 10\r\n" + header + "\r\n" + oneRow + "> ";
    const std::string next =
        "\r\nOptical Offset (to slot 1) 500\r\n" + header + "\r\n" + oneRow.substr(0, 30);
    const std::string session = first + next;
    for (std::size_t cut = first.size(); cut <= session.size(); ++cut) {
        SCOPED_TRACE("split at " + std::to_string(cut));
        LiveCapture live(carried);
        ASSERT_EQ(live.receive(std::string_view(session).substr(0, first.size())).change,
                  TableChange::NewTable);
        EXPECT_EQ(live.lastComplete()->opticalOffset, 10);
        // The prober prints the line and its header without a pause; the bytes come one at a
        // time up to the cut, the rest at once.
        for (std::size_t at = first.size(); at < cut; ++at) {
            EXPECT_EQ(live.receive(std::string_view(session).substr(at, 1)).change,
                      TableChange::None);
            EXPECT_EQ(live.lastComplete()->opticalOffset, 10);
        }
        EXPECT_EQ(live.receive(std::string_view(session).substr(cut)).change, TableChange::None);
        // The port goes quiet inside the new table; the cable is pulled.
        EXPECT_EQ(live.quiet().change, TableChange::None);
        EXPECT_EQ(live.end().change, TableChange::None);
        EXPECT_EQ(live.lastComplete()->opticalOffset, 10);
        EXPECT_EQ(live.lastComplete()->opticalLine, 0u);
        EXPECT_LE(live.shownBytes(), first.size());
        expectAgreesWithReader(live, session);
        EXPECT_EQ(live.passedOnOptical(), 4u);
        EXPECT_FALSE(live.movedOptical());
        EXPECT_FALSE(live.heldOptical());
    }
}

// An "Optical" line after the table is held until the port goes quiet; then it counts for the
// table, until a header follows it, which takes it to its own table.
TEST(LiveCapture, AHeldOpticalLineCountsOnceThePortIsQuietUntilAHeaderFollows)
{
    LiveCapture live(carried);
    std::string received = "boot\r\nOptical Offset (to slot 1) 10\r\n" + header + "\r\n" + oneRow +
                           "> \r\nlamp 4.9 V\r\n";
    ASSERT_EQ(live.receive(received).change, TableChange::NewTable);
    const std::size_t tableBytes = live.shownBytes();
    EXPECT_EQ(tableBytes, received.find("> "));
    EXPECT_FALSE(live.heldOptical());

    std::string line = "Optical Offset (to slot 1) 500\r\n";
    received += line;
    EXPECT_EQ(live.receive(line).change, TableChange::None);
    ASSERT_TRUE(live.heldOptical());
    EXPECT_EQ(live.heldOptical()->line, 6u);
    EXPECT_EQ(live.heldOptical()->value, 500);
    EXPECT_EQ(live.lastComplete()->opticalOffset, 10);
    EXPECT_EQ(live.shownBytes(), tableBytes) << "a held line lies after the bytes named";
    expectAgreesWithReader(live, received);

    // Chatter changes nothing; the pause makes the line the table's, as in the log as a file.
    received += "> ";
    EXPECT_EQ(live.receive("> ").change, TableChange::None);
    LiveUpdate update = live.quiet();
    ASSERT_EQ(update.change, TableChange::OpticalOffset);
    EXPECT_EQ(update.result->opticalOffset, 500);
    EXPECT_EQ(update.result->rows.size(), 1u);
    EXPECT_EQ(live.appliedOptical(), 6u);
    EXPECT_FALSE(live.heldOptical());
    EXPECT_EQ(live.shownBytes(), received.size() - 2) << "an applied line is among them";
    expectSameLoad(*live.lastComplete(), readAsFile(received, carried));
    expectAgreesWithReader(live, received);
    EXPECT_EQ(live.quiet().change, TableChange::None);

    // The next header after all: the line is its table's, the table shown back to its own.
    received += "\r\n" + header + "\r\n";
    update = live.receive("\r\n" + header + "\r\n");
    ASSERT_EQ(update.change, TableChange::OpticalOffset);
    EXPECT_EQ(update.result->opticalOffset, 10);
    EXPECT_EQ(live.shownBytes(), tableBytes);
    EXPECT_FALSE(live.appliedOptical());
    EXPECT_EQ(live.movedOptical(), 6u);
    expectAgreesWithReader(live, received);

    // Its table completes with that line's offset; what was said of the table before goes.
    received += oneRow + "> ";
    update = live.receive(oneRow + "> ");
    ASSERT_EQ(update.change, TableChange::NewTable);
    EXPECT_EQ(update.result->opticalOffset, 500);
    EXPECT_FALSE(live.movedOptical());
    EXPECT_FALSE(live.passedOnOptical());
    expectAgreesWithReader(live, received);
}

TEST(LiveCapture, TheEndMakesAHeldLineTheTables)
{
    const struct
    {
        const char* later;
        std::int32_t offset;
        bool failed;
    } cases[] = {
        {"Optical Offset (to slot 1) 500\r\n> ", 500, false},
        {"Optical Offset (to slot 1) 500\r", 500, false}, // the end settles the CR
        {"Optical Offset (to slot 1) x12\r\n", carried.opticalOffset, true},
        // Cut short, it may not be the line the prober printed: not the table's.
        {"Optical Offset (to slot 1) 5", 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.later);
        LiveCapture live(carried);
        const std::string received =
            "Optical Offset (to slot 1) 10\r\n" + header + "\r\n" + oneRow + c.later;
        live.receive(received);
        const LiveUpdate update = live.end();
        EXPECT_EQ(update.change,
                  c.offset == 10 && !c.failed ? TableChange::None : TableChange::OpticalOffset);
        EXPECT_EQ(live.lastComplete()->outcome,
                  c.failed ? LoadOutcome::Failed : LoadOutcome::Loaded);
        EXPECT_EQ(live.lastComplete()->opticalOffset, c.offset);
        expectAgreesWithReader(live, received);
    }
}

// No "Optical" line before the table: the offset is carried over, as for a file. One after it
// is held; a header after it takes it to the next table.
TEST(LiveCapture, AnOpticalLineBeforeTheNextHeaderIsTheNextTables)
{
    LiveCapture live(carried);
    LiveUpdate update = live.receive("boot\r\n" + header + "\r\n" + oneRow + "> ");
    ASSERT_EQ(update.change, TableChange::NewTable);
    EXPECT_EQ(update.result->opticalSource, OpticalSource::CarriedOver);
    EXPECT_EQ(update.result->opticalOffset, carried.opticalOffset);

    EXPECT_EQ(live.receive("help\r\nlamp 4.9 V\r\n> ").change, TableChange::None);
    EXPECT_EQ(live.receive("Optical Offset (to slot 1) 75\r\n").change, TableChange::None);
    EXPECT_EQ(live.heldOptical()->value, 75);

    // A header without rows, ended by the next table's "Optical" line: complete, with the 75.
    live.receive(header + "\r\nOptical Offset (to slot 1) 80\r\n");
    EXPECT_EQ(live.tableState(), LiveTableState::Complete);
    EXPECT_EQ(live.lastComplete()->rows.size(), 0u);
    EXPECT_EQ(live.lastComplete()->opticalOffset, 75);
    EXPECT_EQ(live.heldOptical()->value, 80);
    live.receive(header + "\r\n   1     1      900    1000   1100    950   1050   1150");
    EXPECT_EQ(live.passedOnOptical(), 7u);
    EXPECT_EQ(live.lastComplete()->opticalOffset, 75);
    EXPECT_EQ(live.receive("     25.0     ok\r\nOptical Offset (to slot 1) 90\r\n").change,
              TableChange::NewTable);
    EXPECT_EQ(live.lastComplete()->opticalOffset, 80);
    EXPECT_EQ(live.heldOptical()->value, 90);
    EXPECT_EQ(live.quiet().change, TableChange::OpticalOffset);
    EXPECT_EQ(live.lastComplete()->opticalOffset, 90);
}

TEST(LiveCapture, ABadRowFailsTheTableAsInAFile)
{
    LiveCapture live(carried);
    const std::string bytes = "boot\r\n" + header + "\r\n   1     1      900\r\n> ";
    const LiveUpdate update = live.receive(bytes);
    ASSERT_EQ(update.change, TableChange::NewTable);
    EXPECT_EQ(update.result->outcome, LoadOutcome::Failed);
    expectSameLoad(*update.result, readAsFile(bytes, carried));
}

TEST(LiveCapture, OddSessionsAgreeWithTheReaderWhereverTheyAreSplit)
{
    const std::string row =
        "   1     1      900    1000   1100    950   1050   1150     25.0     ok";
    const std::vector<std::string> sessions = {
        header + "\r\n" + row + "\r\n> ",                              // header on the first line
        "boot\r\n" + header + "\r\n> \r\n",                            // a header without rows
        "boot\r\n" + header + "\r\n" + header + "\r\n" + row + "\n\n", // two headers in a row
        "boot\r\n" + header + "\r\n" + row + "\r\n " + header + "\r\n" + row + "\r\n>",
        "boot\r\n" + header + "\r\n" + row + "\r\n\t" + row + "\r\n", // a tab ends the rows
        "boot\r\n" + header + "\r\n" + row + "\r\r" + row + "\r\n",   // an empty line ends them
        "Optical (x)\r\n" + header + "\r\n" + row + "\r\n>",          // an Optical line that fails
        "boot\rOptical Offset (to slot 1) 9\r" + header + "\r" + row + "\r" + row + "\r>\r",
    };
    for (const std::string& session : sessions) {
        SCOPED_TRACE(testing::PrintToString(session));
        for (std::size_t cut = 0; cut <= session.size(); ++cut) {
            LiveCapture live(carried, 64);
            live.receive(std::string_view(session).substr(0, cut));
            expectAgreesWithReader(live, std::string_view(session).substr(0, cut));
            live.receive(std::string_view(session).substr(cut));
            expectAgreesWithReader(live, session);
            live.quiet();
            expectAgreesWithReader(live, session);
        }
        LiveCapture byBytes(carried, 64);
        for (std::size_t i = 0; i < session.size(); ++i) {
            byBytes.receive(std::string_view(session).substr(i, 1));
            expectAgreesWithReader(byBytes, std::string_view(session).substr(0, i + 1));
            if (i % 7 == 0) {
                byBytes.quiet();
                expectAgreesWithReader(byBytes, std::string_view(session).substr(0, i + 1));
            }
        }
    }
}

// The link to the port is lost and comes back: what arrives after the gap is a part of its
// own (its own log), read as a capture of its own that carries the table shown's offset.
// Nothing before the gap joins what comes after it: not a line, not a table.
TEST(LiveCapture, ALostLinkCutsTheLineAndTheTableArriving)
{
    const std::string first = "Optical Offset (to slot 1) 10\r\n" + header + "\r\n" + oneRow + "> ";
    const std::string secondRow =
        "   2     2     1900    2000   2100   1950   2050   2150     25.0     ok\r\n";
    // The cut comes inside a row, at its end before the line break, and after the row whole.
    const std::string cuts[] = {secondRow.substr(0, 30), secondRow.substr(0, secondRow.size() - 2),
                                secondRow};
    for (const std::string& cut : cuts) {
        SCOPED_TRACE(cut);
        LiveCapture live(carried);
        ASSERT_EQ(live.receive(first + "\r\n" + header + "\r\n" + oneRow + cut).change,
                  TableChange::NewTable);
        EXPECT_EQ(live.tableState(), LiveTableState::Arriving);
        EXPECT_EQ(live.linkLost().change, TableChange::None);
        EXPECT_TRUE(live.lost());
        EXPECT_TRUE(live.facts().lost);
        // The port is away, not quiet: the pause completes nothing.
        EXPECT_EQ(live.quiet().change, TableChange::None);
        EXPECT_EQ(live.lastComplete()->headerLine, 1u);
        EXPECT_EQ(live.lastComplete()->rows.size(), 1u);

        // The rest of the row and a prompt after the gap: no row of the cut table, and no
        // table of their own.
        const std::string after = secondRow.substr(cut.size()) + "> ";
        live.linkBack();
        EXPECT_EQ(live.part(), 1u);
        EXPECT_EQ(live.text().size(), 0u);
        EXPECT_EQ(live.receive(after).change, TableChange::None);
        EXPECT_EQ(live.quiet().change, TableChange::None);
        EXPECT_EQ(live.end().change, TableChange::None);
        EXPECT_EQ(live.lastComplete()->headerLine, 1u);
        EXPECT_EQ(live.lastComplete()->rows.size(), 1u);
        EXPECT_EQ(live.shownPart(), 0u);
        EXPECT_EQ(live.shownBytes(), first.size() - 2);
        EXPECT_EQ(live.text().size(), after.size()) << "the new part holds only its own bytes";
        EXPECT_EQ(live.tableState(), LiveTableState::Complete);
        EXPECT_FALSE(live.provisional());
    }
}

TEST(LiveCapture, AfterTheGapTheNextTableIsReadFromItsOwnPart)
{
    LiveCapture live(carried);
    const std::string first = "Optical Offset (to slot 1) 10\r\n" + header + "\r\n" + oneRow + "> ";
    ASSERT_EQ(live.receive(first).change, TableChange::NewTable);
    live.linkLost();
    live.linkBack();
    // No "Optical" line in the new part: the table carries the offset shown, as a log opened
    // after the one before carries it. Its bytes are the new part's first ones.
    const std::string second = "> map\r\n" + header + "\r\n" + oneRow + oneRow + "> ";
    const LiveUpdate update = live.receive(second);
    ASSERT_EQ(update.change, TableChange::NewTable);
    ASSERT_TRUE(update.result);
    EXPECT_EQ(update.result->rows.size(), 2u);
    EXPECT_EQ(update.result->opticalOffset, 10);
    EXPECT_EQ(update.result->opticalSource, OpticalSource::CarriedOver);
    EXPECT_EQ(live.shownPart(), 1u);
    EXPECT_EQ(live.shownText().get(), &live.text());
    expectSameLoad(*live.lastComplete(),
                   readAsFile(std::string_view(second).substr(0, live.shownBytes()),
                              {10, carried.scrollLines}));

    // A second gap: the part after it starts from this table's offset; a table with its own
    // line takes that.
    live.linkLost();
    live.linkBack();
    EXPECT_EQ(live.part(), 2u);
    ASSERT_EQ(
        live.receive("Optical Offset (to slot 1) 70\r\n" + header + "\r\n" + oneRow + "> ").change,
        TableChange::NewTable);
    EXPECT_EQ(live.lastComplete()->opticalOffset, 70);
    EXPECT_EQ(live.lastComplete()->opticalLine, 0u);
}

// A table a pause completed is final once the link is lost: rows after the gap never extend
// it, and an "Optical" line held after it counts for it as when the port goes quiet; one that
// arrives after the gap never does.
TEST(LiveCapture, AfterTheGapTheTableShownTakesNothingMore)
{
    LiveCapture live(carried);
    live.receive("Optical Offset (to slot 1) 10\r\n" + header + "\r\n" + oneRow);
    ASSERT_EQ(live.quiet().change, TableChange::NewTable);
    EXPECT_TRUE(live.provisional());
    EXPECT_EQ(live.linkLost().change, TableChange::None);
    EXPECT_FALSE(live.provisional());
    live.linkBack();
    EXPECT_EQ(live.receive(oneRow).change, TableChange::None);
    EXPECT_EQ(live.quiet().change, TableChange::None);
    EXPECT_EQ(live.lastComplete()->rows.size(), 1u);

    LiveCapture held(carried);
    held.receive("Optical Offset (to slot 1) 10\r\n" + header + "\r\n" + oneRow +
                 "> \r\nOptical Offset (to slot 1) 20\r\n");
    ASSERT_TRUE(held.heldOptical());
    EXPECT_EQ(held.linkLost().change, TableChange::OpticalOffset);
    EXPECT_EQ(held.lastComplete()->opticalOffset, 20);
    EXPECT_EQ(held.appliedOptical(), 4u);
    EXPECT_FALSE(held.appliedAtEnd());
    held.linkBack();
    EXPECT_EQ(held.receive("> \r\nOptical Offset (to slot 1) 30\r\n").change, TableChange::None);
    EXPECT_EQ(held.quiet().change, TableChange::None);
    EXPECT_EQ(held.end().change, TableChange::None);
    EXPECT_FALSE(held.heldOptical());
    EXPECT_EQ(held.lastComplete()->opticalOffset, 20);
}

// The session ends while the link is lost: the part's log ends inside the table it cut.
TEST(LiveCapture, TheEndWhileLostLeavesTheCutTableCut)
{
    LiveCapture live(carried);
    live.receive("Optical Offset (to slot 1) 10\r\n" + header + "\r\n" + oneRow + "> \r\n" +
                 header + "\r\n" + oneRow);
    live.linkLost();
    EXPECT_EQ(live.end().change, TableChange::None);
    const SessionFacts facts = live.facts();
    EXPECT_TRUE(facts.ended);
    EXPECT_EQ(facts.tableState, LiveTableState::Arriving);
    EXPECT_EQ(live.lastComplete()->headerLine, 1u);
}
