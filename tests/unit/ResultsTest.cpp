/*
 * Checks the number formatting and the offset calculation. The formatters are pinned to literal
 * strings first, so the calculation tests can use them to derive the texts they expect. Those
 * tests fill a table, pass its stored records with an optical offset to calculateOffset, and
 * compare the average of measured minus calculated over the selected rows, and that average added
 * to the offset.
 */
#include "Data.h"
#include "OffsetCalculation.h"
#include "ResultText.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvane;

TEST(ResultText, HexWord)
{
    // Only the low 16 bits are shown: 70000 is 0x11170 and gives 0x1170, so different values can
    // share a text. The smallest int is written as a subtraction because 2147483648 does not fit a
    // 32-bit int.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0x0000"},  {26, "0x001A"},    {-1, "0xFFFF"},
        {-3, "0xFFFD"}, {70000, "0x1170"}, {-5, "0xFFFB"},
        {97, "0x0061"}, {65535, "0xFFFF"}, {-2147483647 - 1, "0x0000"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(hexWordText(value), text) << value;
}

TEST(ResultText, Decimal)
{
    EXPECT_EQ(decimalText(0), "0");
    EXPECT_EQ(decimalText(-3), "-3");
    EXPECT_EQ(decimalText(70000), "70000");
    EXPECT_EQ(decimalText(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(thicknessText(25.14), "25.1");
    EXPECT_EQ(thicknessText(-3), "-3.0");
    EXPECT_EQ(thicknessText(12345.67), "12345.7");
}

namespace {

struct Slot
{
    bool select;
    std::int32_t calc;
    std::int32_t meas;
};

// Fills a data module the way the reader does: appends, then ticks through an edit.
void fill(TdtmData& data, const std::vector<Slot>& slots)
{
    for (const Slot& s : slots) {
        data.tblData.append();
        data.tblData.setSelect(s.select);
        data.tblData.setCalc(s.calc);
        data.tblData.setMeas(s.meas);
        data.tblData.post();
    }
}

struct CalcCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::int32_t optical;
    std::vector<Slot> slots;
    std::int32_t average;
    std::int32_t newOffset;
};

class Calculation : public testing::TestWithParam<CalcCase>
{
};

} // namespace

TEST_P(Calculation, AveragesSelectedDeltas)
{
    const CalcCase& c = GetParam();
    TdtmData data;
    fill(data, c.slots);
    const OffsetResults r = calculateOffset(data.tblData.records(), c.optical);
    EXPECT_EQ(r.averageDelta, c.average);
    EXPECT_EQ(r.newOffset, c.newOffset);
    EXPECT_EQ(r.opticalOffsetText, decimalText(c.optical));
    EXPECT_EQ(r.averageDeltaText, decimalText(c.average));
    EXPECT_EQ(r.averageDeltaHex, hexWordText(c.average));
    EXPECT_EQ(r.newOffsetText, decimalText(c.newOffset));
    EXPECT_EQ(r.newOffsetHex, hexWordText(c.newOffset));
}

// Division drops the fraction toward zero: 17 / 3 gives 5 and -11 / 2 gives -5, not -6. Sums wrap
// at 32 bits: in delta_wraps, 1 minus the smallest int is 2147483649, which becomes -2147483647.
INSTANTIATE_TEST_SUITE_P(
    Cases, Calculation,
    testing::Values(
        CalcCase{"empty_table", 0, {}, 0, 0},
        CalcCase{"none_selected", 120, {{false, 0, 5}, {false, 0, 9}}, 0, 120},
        CalcCase{"three_selected", 0, {{true, 0, 5}, {true, 0, 6}, {true, 0, 6}}, 5, 5},
        CalcCase{"truncates_toward_zero", 0, {{true, 0, -5}, {true, 0, -6}}, -5, -5},
        CalcCase{"minus_three_over_two", 0, {{true, 0, -3}, {true, 0, 0}}, -1, -1},
        CalcCase{"unselected_ignored", 100, {{true, 100, 97}, {false, 0, 1000}}, -3, 97},
        CalcCase{"beyond_a_word", 69990, {{true, 0, 10}}, 10, 70000},
        CalcCase{"wraps_like_32_bits", 2147483647, {{true, 0, 1}}, 1, -2147483647 - 1},
        CalcCase{"delta_wraps", 0, {{true, -2147483647 - 1, 1}}, -2147483647, -2147483647}),
    [](const testing::TestParamInfo<CalcCase>& info) { return info.param.name; });

// The calculation reads the stored records and leaves the table as it was: a pending edit is
// neither counted nor posted, and the cursor stays.
TEST(Calculation, ReadsOnlyTheStoredRecords)
{
    TdtmData data;
    fill(data, {{true, 0, 2}, {false, 0, 4}, {false, 0, 9}});
    data.tblData.moveTo(1);
    data.tblData.edit();
    // Had this edit counted, two rows would be selected and the average would be (2 + 4) / 2 = 3.
    data.tblData.setSelect(true); // pending
    const OffsetResults r = calculateOffset(data.tblData.records(), 0);
    EXPECT_EQ(r.selectedCount, 1);
    EXPECT_EQ(r.averageDelta, 2);
    EXPECT_EQ(data.tblData.recNo(), 1u);
    EXPECT_EQ(data.tblData.state(), TableState::Edit);
}
