#include "CaptureReader.h"
#include "CaptureText.h"
#include "Data.h"
#include "OffsetCalculation.h"
#include "SameLoad.h"
#include "UserFacingError.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

using namespace corvane;

namespace {

// A window-less stand-in: loads as the window does, carrying the reader state from one load
// to the next, with a results update that records the latest texts. A failed load throws its
// error, as the window shows it.
struct Loader
{
    TdtmData data;
    ReaderState state;
    LoadResult last;
    OffsetResults results;
    int updates = 0;

    Loader()
    {
        data.setResultsUpdate([this] {
            results = calculateOffset(data.tblData.records(), state.opticalOffset);
            ++updates;
        });
    }

    LoadOutcome load(const CaptureText& text)
    {
        last = loadCapture(text, state);
        state = last.state();
        data.takeLoad(last.outcome, last.rows);
        if (last.error)
            throw *last.error;
        return last.outcome;
    }
    LoadOutcome loadFile(const std::string& name)
    {
        return load(CaptureText::fromFile(std::string(CORVANE_FIXTURES "/") + name));
    }
    LoadOutcome loadBytes(std::string_view bytes) { return load(CaptureText::fromBytes(bytes)); }

    std::vector<std::int32_t> slots() const
    {
        std::vector<std::int32_t> result;
        for (std::size_t i = 0; i < data.tblData.recordCount(); ++i)
            result.push_back(data.tblData.record(i).slot);
        return result;
    }

    std::string errorOf(const std::string& file)
    {
        try {
            loadFile(file);
        } catch (const UserFacingError& e) {
            return e.what();
        }
        return "(no error)";
    }
};

const std::string header =
    "waf#  slot#     min     mid    max    low    mid    high    thickness   status";

} // namespace

TEST(CaptureReader, LoadsTheTableAndTicksTheFirstRow)
{
    Loader l;
    EXPECT_EQ(l.loadFile("basic.log"), LoadOutcome::Loaded);
    ASSERT_EQ(l.slots(), (std::vector<std::int32_t>{1, 2, 3}));
    const SlotRecord& first = l.data.tblData.record(0);
    EXPECT_TRUE(first.select);
    EXPECT_EQ(first.calc, 1100);
    EXPECT_EQ(first.meas, 1103);
    EXPECT_DOUBLE_EQ(first.thick, 25.1);
    EXPECT_FALSE(l.data.tblData.record(1).select);
    EXPECT_FALSE(l.data.tblData.record(2).select);
    EXPECT_EQ(l.data.tblData.record(2).delta, -6);

    EXPECT_EQ(l.updates, 1);
    EXPECT_EQ(l.results.opticalOffsetText, "120");
    EXPECT_EQ(l.results.averageDeltaText, "3");
    EXPECT_EQ(l.results.newOffsetText, "123");
    EXPECT_EQ(l.results.newOffsetHex, "0x007B");
    EXPECT_EQ(l.state.scrollLines, 2); // header on line 4
    EXPECT_EQ(l.last.headerLine, 4u);
    EXPECT_EQ(l.last.opticalSource, OpticalSource::ThisCapture);
}

TEST(CaptureReader, UsesTheLastTableAndTheLastOpticalLine)
{
    Loader l;
    ASSERT_EQ(l.loadFile("two_tables.log"), LoadOutcome::Loaded);
    EXPECT_EQ(l.slots(), (std::vector<std::int32_t>{1, 13, 25}));
    EXPECT_EQ(l.state.opticalOffset, -40); // the Optical line after the table counts
    EXPECT_EQ(l.last.opticalToken, "-40");
    EXPECT_EQ(l.results.newOffsetText, "-30");
    EXPECT_EQ(l.state.scrollLines, 5);
}

TEST(CaptureReader, HeaderPositions)
{
    Loader first;
    EXPECT_EQ(first.loadFile("header_first_line.log"), LoadOutcome::NoData);

    Loader second;
    EXPECT_EQ(second.loadFile("header_second_line.log"), LoadOutcome::Loaded);
    EXPECT_EQ(second.state.scrollLines, -1);
    EXPECT_EQ(second.slots(), (std::vector<std::int32_t>{1, 2}));
}

TEST(CaptureReader, NoDataClearsEverything)
{
    Loader l;
    ASSERT_EQ(l.loadFile("basic.log"), LoadOutcome::Loaded);
    EXPECT_EQ(l.loadFile("no_data.log"), LoadOutcome::NoData);
    EXPECT_EQ(l.data.tblData.recordCount(), 0u);
    EXPECT_EQ(l.state.opticalOffset, 0) << "the no-data path resets the offset";
    EXPECT_EQ(l.state.scrollLines, 2) << "and keeps the scroll count";
    EXPECT_EQ(l.results.opticalOffsetText, "0");
    EXPECT_EQ(l.results.newOffsetHex, "0x0000");
    EXPECT_EQ(
        noDataReport("C:/x.log"),
        (std::vector<std::string>{std::string(38, '*'), "NO CASSETTE MAPPING DATA FOUND IN FILE",
                                  "C:/x.log", std::string(38, '=')}));
}

TEST(CaptureReader, EmptyCaptureChangesNothing)
{
    Loader l;
    ASSERT_EQ(l.loadFile("basic.log"), LoadOutcome::Loaded);
    const int updates = l.updates;
    EXPECT_EQ(l.loadFile("empty.log"), LoadOutcome::NoLines);
    EXPECT_EQ(l.data.tblData.recordCount(), 3u);
    EXPECT_EQ(l.updates, updates);
    EXPECT_EQ(l.state.opticalOffset, 120);
    EXPECT_EQ(l.state.scrollLines, 2);
}

TEST(CaptureReader, NoOpticalLineKeepsThePreviousOffset)
{
    Loader l;
    ASSERT_EQ(l.loadFile("no_optical.log"), LoadOutcome::Loaded);
    EXPECT_EQ(l.state.opticalOffset, 0); // as after start-up
    EXPECT_EQ(l.last.opticalSource, OpticalSource::CarriedOver);

    ASSERT_EQ(l.loadFile("basic.log"), LoadOutcome::Loaded);
    ASSERT_EQ(l.loadFile("no_optical.log"), LoadOutcome::Loaded);
    EXPECT_EQ(l.state.opticalOffset, 120);
    EXPECT_EQ(l.last.opticalSource, OpticalSource::CarriedOver);
    EXPECT_EQ(l.results.newOffsetText, "124");

    ASSERT_EQ(l.loadFile("no_data.log"), LoadOutcome::NoData);
    ASSERT_EQ(l.loadFile("no_optical.log"), LoadOutcome::Loaded);
    EXPECT_EQ(l.state.opticalOffset, 0) << "a no-data file resets the carried offset";
}

TEST(CaptureReader, RowErrorsKeepTheRowsBefore)
{
    Loader bad;
    EXPECT_EQ(bad.errorOf("bad_row.log"), "'2O05' is not a valid integer value");
    EXPECT_EQ(bad.slots(), (std::vector<std::int32_t>{1})) << "no half-filled row";
    EXPECT_EQ(bad.data.tblData.state(), TableState::Browse);
    EXPECT_EQ(bad.updates, 0);

    Loader tabs;
    EXPECT_EQ(tabs.errorOf("tab_row.log"), "List index out of bounds (1)");
    EXPECT_EQ(tabs.slots(), (std::vector<std::int32_t>{1}));

    Loader optical;
    EXPECT_EQ(optical.errorOf("bad_optical.log"), "'twelve' is not a valid integer value");
    EXPECT_EQ(optical.data.tblData.recordCount(), 0u) << "the offset is read before any row";
}

namespace {

struct RowCase
{
    const char* name;
    std::string row;
    std::string error; // empty: loads
};

class Rows : public testing::TestWithParam<RowCase>
{
};

} // namespace

TEST_P(Rows, ReadsOrFails)
{
    Loader l;
    const std::string capture =
        "x\nOptical Offset (to slot 1) 5\n" + header + "\n" + GetParam().row + "\n";
    std::string error;
    try {
        l.loadBytes(capture);
    } catch (const UserFacingError& e) {
        error = e.message();
    }
    EXPECT_EQ(error, GetParam().error);
    if (error.empty()) {
        ASSERT_EQ(l.data.tblData.recordCount(), 1u);
        const SlotRecord& r = l.data.tblData.record(0);
        EXPECT_EQ(r.slot, 7);
        EXPECT_EQ(r.calc, 300);
        EXPECT_EQ(r.meas, 306);
        EXPECT_DOUBLE_EQ(r.thick, GetParam().row.ends_with("e-400") ? 0.0 : 25.5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Rows,
    testing::Values(
        RowCase{"spaces", "  1   7  200 300 400 205 306 407 25.5 ok", ""},
        RowCase{"commas", " 1,7,200,300,400,205,306,407,25.5,ok", ""},
        RowCase{"commas_and_spaces", " 1, 7 ,, 200, 300 ,400,205  306,407 , 25.5", ""},
        RowCase{"leading_tab_after_space", " \t1 7 200 300 400 205 306 407 25.5", ""},
        RowCase{"quoted", " 1 \"7\" 200 300 400 205 306 407 \"25.5\"", ""},
        RowCase{"only_blanks", " \t ", "List index out of bounds (1)"},
        RowCase{"short_1", " 1", "List index out of bounds (1)"},
        RowCase{"short_3", " 1 7 200", "List index out of bounds (3)"},
        RowCase{"short_6", " 1 7 200 300 400 205", "List index out of bounds (6)"},
        RowCase{"short_8", " 1 7 200 300 400 205 306 407", "List index out of bounds (8)"},
        RowCase{"bad_slot", " 1 x7 200 300 400 205 306 407 25.5",
                "'x7' is not a valid integer value"},
        RowCase{"comma_decimal", " 1 7 200 300 400 205 306 407 25.5.1",
                "'25.5.1' is not a valid floating point value"},
        RowCase{"bad_thick_text", " 1 7 200 300 400 205 306 407 thick",
                "'thick' is not a valid floating point value"},
        // The whole token, past its NUL, its control bytes shown as squares.
        RowCase{"control_bytes_shown",
                std::string(" 1 5\t") + '\0' + "\x1B[31m\xE9 200 300 400 205 306 407",
                "'5\xE2\x96\xA1\xE2\x96\xA1\xE2\x96\xA1[31m\xC3\xA9' is not a valid integer value"},
        // A tab at the end of a token shows: as a blank it would look like nothing wrong.
        RowCase{"tab_in_thickness", std::string(" 1 7 200 300 400 205 306 407 25.0\t"),
                "'25.0\xE2\x96\xA1' is not a valid floating point value"},
        // Too small for a double: a number all the same, read as 0. Too large stays an error.
        RowCase{"thickness_underflows", " 1 7 200 300 400 205 306 407 1e-400", ""},
        RowCase{"thickness_overflows", " 1 7 200 300 400 205 306 407 1e400",
                "'1e400' is not a valid floating point value"},
        // Tokens past the ninth are never looked at, whatever they hold.
        RowCase{"long_tail",
                " 1 7 200 300 400 205 306 407 25.5 ok \"" + std::string(100000, 'x') + " 1,2", ""}),
    [](const testing::TestParamInfo<RowCase>& info) { return info.param.name; });

TEST(CaptureReader, TableEnds)
{
    const std::string row = " 1 7 200 300 400 205 306 407 25.5";
    const std::pair<std::string, std::size_t> cases[] = {
        {header + "\n" + row + "\n" + row + "\n\n" + row, 2},     // empty line ends it
        {header + "\n" + row + "\n\t" + row, 1},                  // a leading tab ends it
        {header + "\n" + row + "\n" + row, 2},                    // end of the file
        {header + "\r\n" + row + "\r" + row + "\r\n> " + row, 2}, // any line break
        {"x\n" + header, 0},                                      // header without rows
    };
    for (const auto& [body, rows] : cases) {
        Loader l;
        ASSERT_EQ(l.loadBytes("x\n" + body), LoadOutcome::Loaded) << body;
        EXPECT_EQ(l.data.tblData.recordCount(), rows) << body;
    }
}

// A terminal program that adds a CR to every LF doubles every line break: by the line rules an
// empty line then follows each line and the table has no rows. The load tells that case apart.
TEST(CaptureReader, DoubledLineEndsAreTold)
{
    const std::string row = " 1 7 200 300 400 205 306 407 25.5";
    const std::pair<std::string, bool> cases[] = {
        {header + "\r\r\n" + row + "\r\r\n" + row + "\r\r\n", true}, // CR CR LF
        {header + "\n\r" + row + "\n\r" + row + "\n\r", true},       // LF CR
        {header + "\n\n" + row, true},                               // one empty line, then a row
        {header + "\r\n> \r\n", false},                              // no rows, nothing doubled
        {header + "\r\n\r\nA14 idle\r\n", false},                    // an empty line, then no row
        {header + "\r\n\r\n", false},                                // an empty line at the end
        {header + "\r\n\r\n\r\n" + row, false},                      // two empty lines
        {header + "\r\n" + row + "\r\n\r\n" + row, false},           // rows were read
    };
    for (const auto& [body, doubled] : cases) {
        Loader l;
        ASSERT_EQ(l.loadBytes("x\n" + body), LoadOutcome::Loaded) << body;
        EXPECT_EQ(l.last.doubledLineEnds, doubled) << body;
        if (doubled) {
            EXPECT_EQ(l.data.tblData.recordCount(), 0u) << "the line rules stay";
        }
    }
    Loader l;
    ASSERT_EQ(l.loadFile("doubled_line_ends.log"), LoadOutcome::Loaded);
    EXPECT_TRUE(l.last.doubledLineEnds);
}

TEST(CaptureReader, HeaderWithoutRowsShowsTheOffsetAlone)
{
    Loader l;
    ASSERT_EQ(l.loadBytes("Optical Offset (to slot 1) 88\n" + header + "\n> "),
              LoadOutcome::Loaded);
    EXPECT_EQ(l.data.tblData.recordCount(), 0u) << "no phantom row";
    EXPECT_EQ(l.updates, 1);
    EXPECT_EQ(l.results.opticalOffsetText, "88");
    EXPECT_EQ(l.results.averageDeltaText, "0");
    EXPECT_EQ(l.results.newOffsetText, "88");
}

// The message says what the line lacks: the value after ')', or a token ending in ')'.
TEST(CaptureReader, OpticalLineWithoutValue)
{
    const std::string noValue = "No value follows ')' in the line with \"Optical\" (line 2)";
    const std::string noParen = "No token ends with ')' in the line with \"Optical\" (line 2): "
                                "the optical offset is the value after it";
    const std::pair<const char*, std::string> cases[] = {
        {"Optical Offset (to slot 1)", noValue},
        {"Optical Offset (to slot 1)  , ", noValue},
        {"Optical Offset 5", noParen},
        {"Optical Offset (to slot 1)x 5", noParen}, // a ')' inside a token does not count
        {"Optical", noParen},
    };
    for (const auto& [line, message] : cases) {
        Loader l;
        try {
            l.loadBytes("x\n" + std::string(line) + "\n" + header +
                        "\n 1 7 200 300 400 205 306 407 25.5");
            ADD_FAILURE() << line;
        } catch (const UserFacingError& e) {
            EXPECT_EQ(std::string(e.what()), message) << line;
        }
        EXPECT_EQ(l.data.tblData.recordCount(), 0u);
    }
}

TEST(CaptureReader, NulBytesDoNotHideTheLastTable)
{
    Loader l;
    const std::string capture = std::string("x\n") + header + "\n 1 1 0 10 0 0 11 0 25\n" +
                                std::string("noise\0\0reset\n", 13) + header +
                                "\n 1 9 0 10 0 0 14 0 25\n";
    ASSERT_EQ(l.loadBytes(capture), LoadOutcome::Loaded);
    EXPECT_EQ(l.slots(), (std::vector<std::int32_t>{9}));
}

// The load itself is a plain value: nothing is thrown, and a failure keeps what was read
// before it together with the state the next load carries on from.
TEST(LoadCapture, FailureIsPartOfTheResult)
{
    const ReaderState carried{77, 5};
    const LoadResult row =
        loadCapture(CaptureText::fromFile(CORVANE_FIXTURES "/bad_row.log"), carried);
    EXPECT_EQ(row.outcome, LoadOutcome::Failed);
    ASSERT_TRUE(row.error.has_value());
    EXPECT_STREQ(row.error->what(), "'2O05' is not a valid integer value");
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.rows[0].slot, 1);
    EXPECT_EQ(row.opticalSource, OpticalSource::ThisCapture) << "read before the rows";
    EXPECT_EQ(row.scrollLines, 5) << "only a complete load moves the view";

    const LoadResult optical =
        loadCapture(CaptureText::fromFile(CORVANE_FIXTURES "/bad_optical.log"), carried);
    EXPECT_EQ(optical.outcome, LoadOutcome::Failed);
    EXPECT_TRUE(optical.rows.empty());
    EXPECT_EQ(optical.state().opticalOffset, 77);
    EXPECT_EQ(optical.state().scrollLines, 5);
}

TEST(LoadCapture, OpticalSourceAndCarriedState)
{
    const ReaderState carried{77, 5};
    const struct
    {
        const char* file;
        LoadOutcome outcome;
        OpticalSource source;
        std::int32_t offset;
        std::int32_t scrollLines;
    } cases[] = {
        {"basic.log", LoadOutcome::Loaded, OpticalSource::ThisCapture, 120, 2},
        {"no_optical.log", LoadOutcome::Loaded, OpticalSource::CarriedOver, 77, -1},
        {"no_data.log", LoadOutcome::NoData, OpticalSource::Cleared, 0, 5},
        {"empty.log", LoadOutcome::NoLines, OpticalSource::CarriedOver, 77, 5},
    };
    for (const auto& c : cases) {
        const LoadResult r =
            loadCapture(CaptureText::fromFile(std::string(CORVANE_FIXTURES "/") + c.file), carried);
        EXPECT_EQ(r.outcome, c.outcome) << c.file;
        EXPECT_EQ(r.opticalSource, c.source) << c.file;
        EXPECT_EQ(r.opticalOffset, c.offset) << c.file;
        EXPECT_EQ(r.scrollLines, c.scrollLines) << c.file;
        EXPECT_FALSE(r.error.has_value()) << c.file;
    }
}

// --- the tables of a capture and the "Optical" lines they take ---------------------------------

namespace {

const std::string row = " 1 7 200 300 400 205 306 407 25.5";

std::string optical(const std::string& value)
{
    return "Optical Offset (to slot 1) " + value;
}

// One table as listing finds it and reading gives it: its header line, how many rows it read,
// and its optical offset (with the line it came from) or its error.
struct TableSeen
{
    std::size_t headerLine;
    std::size_t rows;
    std::int32_t offset;
    std::optional<std::size_t> opticalLine; // nothing: carried over
    std::string error;                      // empty: it loads

    bool operator==(const TableSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TableSeen& t)
{
    return out << "{header " << t.headerLine << ", " << t.rows << " rows, offset " << t.offset
               << (t.opticalLine ? " from line " + std::to_string(*t.opticalLine)
                                 : std::string(" carried"))
               << (t.error.empty() ? "" : ", error: " + t.error) << "}";
}

struct RunCase
{
    const char* name;
    std::vector<std::string> lines;
    std::vector<TableSeen> tables;
};

class RunRule : public testing::TestWithParam<RunCase>
{
};

const ReaderState carriedIn{77, 5};

std::string joined(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

} // namespace

TEST_P(RunRule, EachTableTakesItsOwnOpticalLine)
{
    const CaptureText text = CaptureText::fromBytes(joined(GetParam().lines));
    const std::vector<MappingTable> tables = listMappingTables(text);
    std::vector<TableSeen> seen;
    for (const MappingTable& table : tables) {
        const LoadResult r = loadMappingTable(text, table, carriedIn);
        // As when a capture's last "Optical" line fails: before any header was looked at.
        const bool opticalFailed = r.error && !r.opticalLine;
        EXPECT_EQ(r.headerLine, opticalFailed ? 0 : table.headerLine);
        EXPECT_EQ(r.error.has_value(), r.outcome == LoadOutcome::Failed);
        EXPECT_EQ(r.opticalLine.has_value(), r.opticalSource == OpticalSource::ThisCapture);
        seen.push_back({table.headerLine, r.rows.size(), r.opticalOffset, r.opticalLine,
                        r.error ? r.error->message() : std::string()});
    }
    EXPECT_EQ(seen, GetParam().tables);

    // A table before the last reads as its own bytes do, from the start of the capture to the
    // end of its last row, opened as a capture of their own.
    for (std::size_t k = 0; k + 1 < tables.size(); ++k) {
        SCOPED_TRACE("table " + std::to_string(k));
        const std::string_view upTo =
            text.bytes().substr(0, text.lineStart(tables[k].lastLine + 1));
        expectSameLoad(loadMappingTable(text, tables[k], carriedIn),
                       loadCapture(CaptureText::fromBytes(upTo), carriedIn));
    }

    // The last table is what loading the capture gives, to the last field.
    ASSERT_FALSE(tables.empty());
    const LoadResult last = loadMappingTable(text, tables.back(), carriedIn);
    const LoadResult file = loadCapture(text, carriedIn);
    expectSameLoad(last, file);
    EXPECT_EQ(last.doubledLineEnds, file.doubledLineEnds);
}

INSTANTIATE_TEST_SUITE_P(
    Captures, RunRule,
    testing::Values(
        // The line after "Optical" begins with a space, but no header is above it: no row.
        RunCase{"optical_before_an_indented_line_and_the_only_header",
                {"boot", optical("5"), "  note", header, row},
                {{3, 1, 5, 1, ""}}},
        // The audit's session: each run prints its "Optical" line, then its table.
        RunCase{"each_run_prints_optical_before_its_header",
                {optical("10"), header, row, "> ", optical("500"), header, row, "> "},
                {{1, 1, 10, 0, ""}, {5, 1, 500, 4, ""}}},
        // Printed after each table: a table takes the line after the one before it; the last
        // table takes the line after it, as the last "Optical" line of the file.
        RunCase{"optical_after_each_table",
                {"boot", header, row, optical("10"), header, row, optical("20"), header, row,
                 optical("30"), "> "},
                {{1, 1, 77, std::nullopt, ""}, {4, 1, 10, 3, ""}, {7, 1, 30, 9, ""}}},
        RunCase{"a_line_holding_both_marks_is_its_own_headers",
                {"boot", optical("10"), header, row, "waf# " + optical("20"), row, "> "},
                {{2, 1, 10, 1, ""}, {4, 1, 20, 4, ""}}},
        RunCase{"a_table_without_its_own_takes_the_nearest_earlier_tables",
                {optical("5"), header, row, "> ", header, row, "> ", optical("9"), header, row},
                {{1, 1, 5, 0, ""}, {4, 1, 5, 0, ""}, {8, 1, 9, 7, ""}}},
        RunCase{"no_optical_line_carries_the_offset_over",
                {"boot", header, row, "> ", header, row},
                {{1, 1, 77, std::nullopt, ""}, {4, 1, 77, std::nullopt, ""}}},
        RunCase{"header_on_line_0_is_no_table",
                {header, row, optical("5"), header, row},
                {{3, 1, 5, 2, ""}}},
        RunCase{"a_header_without_rows_is_a_table",
                {optical("5"), header, "> ", optical("6"), header, row},
                {{1, 0, 5, 0, ""}, {4, 1, 6, 3, ""}}},
        // A bad "Optical" line fails the tables that take their offset from it, no other.
        RunCase{"a_bad_optical_line_fails_only_its_tables",
                {optical("x12"), header, row, "> ", optical("7"), header, row},
                {{1, 0, 77, std::nullopt, "'x12' is not a valid integer value"}, {5, 1, 7, 4, ""}}},
        RunCase{"a_bad_optical_line_of_the_last_table",
                {optical("7"), header, row, "> ", optical("x12"), header, row},
                {{1, 1, 7, 0, ""}, {5, 0, 77, std::nullopt, "'x12' is not a valid integer value"}}},
        RunCase{"a_table_without_its_own_takes_a_bad_line_before_it",
                {optical("x12"), header, row, "> ", header, row},
                {{1, 0, 77, std::nullopt, "'x12' is not a valid integer value"},
                 {4, 0, 77, std::nullopt, "'x12' is not a valid integer value"}}},
        RunCase{"a_bad_row_fails_only_its_table",
                {optical("5"), header, row, " 2 3", "> ", header, row},
                {{1, 1, 5, 0, "List index out of bounds (3)"}, {5, 1, 5, 0, ""}}},
        // A row holding "Optical" is its own table's line, as the table's bytes read as a file
        // have it.
        RunCase{"an_optical_line_among_the_rows_is_their_tables",
                {optical("1"), header, row + " " + optical("3"), "> ", header, row},
                {{1, 1, 3, 2, ""}, {4, 1, 3, 2, ""}}},
        // A header that begins with a space ends the rows above it.
        RunCase{"an_indented_header_ends_the_rows_above_it",
                {"boot", header, row, " " + header, row, row},
                {{1, 1, 77, std::nullopt, ""}, {3, 2, 77, std::nullopt, ""}}},
        RunCase{"doubled_line_ends_of_an_earlier_table",
                {"boot", header, "", row, "> ", header, row},
                {{1, 0, 77, std::nullopt, ""}, {5, 1, 77, std::nullopt, ""}}}),
    [](const testing::TestParamInfo<RunCase>& info) { return info.param.name; });

// Every fixture: the last table listed reads as the capture loads, and the listing finds
// nothing where loading finds no mapping data.
TEST(ListMappingTables, TheLastTableIsTheLoadedOneInEveryFixture)
{
    for (const char* name : {"bad_first_row.log",
                             "bad_optical.log",
                             "bad_row.log",
                             "basic.log",
                             "control_bytes_in_row.log",
                             "cut_short.log",
                             "doubled_line_ends.log",
                             "empty.log",
                             "full_cassette.log",
                             "header_at_index_40.log",
                             "header_first_line.log",
                             "header_second_line.log",
                             "header_without_rows.log",
                             "many_slots.log",
                             "no_data.log",
                             "no_optical.log",
                             "one_huge_delta.log",
                             "one_slot.log",
                             "second_map_run.log",
                             "tab_row.log",
                             "two_tables.log",
                             "wide_values.log"}) {
        SCOPED_TRACE(name);
        const CaptureText text = CaptureText::fromFile(std::string(CORVANE_FIXTURES "/") + name);
        const std::vector<MappingTable> tables = listMappingTables(text);
        const LoadResult file = loadCapture(text, carriedIn);
        if (tables.empty()) {
            EXPECT_TRUE(file.outcome == LoadOutcome::NoData ||
                        file.outcome == LoadOutcome::NoLines ||
                        (file.outcome == LoadOutcome::Failed && file.headerLine == 0));
            continue;
        }
        const LoadResult last = loadMappingTable(text, tables.back(), carriedIn);
        expectSameLoad(last, file);
        EXPECT_EQ(last.doubledLineEnds, file.doubledLineEnds);
    }
    // Two runs: the first table keeps the "Optical" line before it.
    const CaptureText two = CaptureText::fromFile(CORVANE_FIXTURES "/two_tables.log");
    const std::vector<MappingTable> tables = listMappingTables(two);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0], (MappingTable{2, 4, 1}));
    EXPECT_EQ(tables[1], (MappingTable{7, 10, 11}));
    EXPECT_EQ(loadMappingTable(two, tables[0], carriedIn).opticalOffset, 50);
}

namespace {

// A capture that counts the lines asked for.
class CountingLines final : public CaptureLines
{
public:
    explicit CountingLines(const CaptureText& text) : m_text(text) {}
    std::size_t lineCount() const override { return m_text.lineCount(); }
    std::string_view line(std::size_t index) const override
    {
        ++asked;
        return m_text.line(index);
    }
    mutable std::size_t asked = 0;

private:
    std::vector<std::optional<std::size_t>>
    lastLinesHolding(std::span<const std::string_view> texts) const override
    {
        return m_text.lastLinesContaining(texts);
    }
    const CaptureText& m_text;
};

} // namespace

// Loading the last table searches from the end and reads its own lines: the tables before it
// are never listed.
TEST(LoadCapture, ReadsOnlyTheLastTablesLines)
{
    std::string bytes;
    for (int run = 0; run < 500; ++run)
        bytes += optical(std::to_string(run)) + "\n" + header + "\n" + row + "\n" + row + "\n> \n";
    const CaptureText text = CaptureText::fromBytes(bytes);
    const CountingLines counted(text);
    const LoadResult result = loadCapture(counted, carriedIn);
    EXPECT_EQ(result.outcome, LoadOutcome::Loaded);
    EXPECT_EQ(result.opticalOffset, 499);
    EXPECT_EQ(result.opticalLine, 2495u);
    EXPECT_LT(counted.asked, 12u);

    counted.asked = 0;
    const std::vector<MappingTable> tables = listMappingTables(counted);
    EXPECT_EQ(tables.size(), 500u);
    EXPECT_EQ(counted.asked, text.lineCount()) << "listing reads each line once";
    EXPECT_EQ(loadMappingTable(text, tables[123], carriedIn).opticalOffset, 123);
}

// A table before the last is what the capture's first bytes up to it give as their last table:
// the record of such a table names those bytes, and anyone can check it with head -c.
TEST(CaptureReaderTest, FirstBytesGivingATableLoadItAsTheLast)
{
    const ReaderState carriedIn{7, 3};
    for (const char* name : {"three_tables.log", "two_tables.log", "one_adjustment.log",
                             "earlier_table_lacks_a_slot.log", "earlier_table_bad_row.log"}) {
        SCOPED_TRACE(name);
        const CaptureText text = CaptureText::fromFile(std::string(CORVANE_FIXTURES "/") + name);
        const std::vector<MappingTable> tables = listMappingTables(text);
        ASSERT_GE(tables.size(), 2u);
        for (std::size_t i = 0; i < tables.size(); ++i) {
            SCOPED_TRACE(i);
            const std::size_t bytes = bytesGivingTable(text, tables[i]);
            const CaptureText first = CaptureText::fromBytes(text.bytes().substr(0, bytes));
            expectSameLoad(loadCapture(first, carriedIn),
                           loadMappingTable(text, tables[i], carriedIn));
        }
    }
}
