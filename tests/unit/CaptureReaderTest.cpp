#include "CaptureReader.h"
#include "CaptureText.h"
#include "Data.h"
#include "OffsetCalculation.h"
#include "UserFacingError.h"

#include <gtest/gtest.h>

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
