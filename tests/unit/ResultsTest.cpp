#include "Data.h"
#include "OffsetCalculation.h"
#include "ResultText.h"
#include "WrapWarnings.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvane;

TEST(ResultText, HexWord)
{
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
    data.tblData.setSelect(true); // pending
    const OffsetResults r = calculateOffset(data.tblData.records(), 0);
    EXPECT_EQ(r.selectedCount, 1);
    EXPECT_EQ(r.averageDelta, 2);
    EXPECT_EQ(data.tblData.recNo(), 1u);
    EXPECT_EQ(data.tblData.state(), TableState::Edit);
}

namespace {

struct WrapCase
{
    const char* name;
    std::int32_t optical;
    std::vector<Slot> slots;
    std::vector<std::string> warnings;
};

class Wraps : public testing::TestWithParam<WrapCase>
{
};

constexpr std::int32_t int32Min = -2147483647 - 1;
constexpr std::int32_t int32Max = 2147483647;

// `count` unticked slots whose Meas - Calc lies beyond 32 bits, then a plain one ticked.
std::vector<Slot> wrappingSlots(std::size_t count)
{
    std::vector<Slot> slots(count, Slot{false, int32Min, 1});
    slots.push_back({true, 0, 0});
    return slots;
}

} // namespace

// Every wrap beyond 32 bits is named, and a new value the 16-bit hex word cannot hold; the
// numbers themselves stay as calculated.
TEST_P(Wraps, NameWhatWrapped)
{
    const WrapCase& c = GetParam();
    TdtmData data;
    std::int32_t slot = 0;
    for (const Slot& s : c.slots) {
        data.tblData.append();
        data.tblData.setSlot(++slot);
        data.tblData.setSelect(s.select);
        data.tblData.setCalc(s.calc);
        data.tblData.setMeas(s.meas);
        data.tblData.post();
    }
    EXPECT_EQ(wrapWarnings(data.tblData.records(), c.optical), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Wraps,
    testing::Values(
        WrapCase{"ordinary", 120, {{true, 100, 97}, {false, 0, 1000}}, {}},
        WrapCase{"word_edges", 0, {{true, 0, 65535}}, {}},
        WrapCase{"lowest_word", -32768, {{true, 0, 0}}, {}},
        WrapCase{"delta_wraps",
                 0,
                 {{false, 5, 5}, {true, int32Max, int32Min}},
                 {"Meas - Calc lies beyond 32 bits in slot 2: its Delta has wrapped around."}},
        WrapCase{"two_slots_wrap_unticked",
                 0,
                 {{false, int32Max, -2}, {true, 0, 0}, {false, -2, int32Max}},
                 {"Meas - Calc lies beyond 32 bits in slot 1, 3: its Delta has wrapped around."}},
        // The first ten are named, the rest counted: a line of a few words for any table.
        WrapCase{"ten_slots_wrap",
                 0,
                 wrappingSlots(10),
                 {"Meas - Calc lies beyond 32 bits in slot 1, 2, 3, 4, 5, 6, 7, 8, 9, 10: its "
                  "Delta has wrapped around."}},
        WrapCase{"eleven_slots_wrap",
                 0,
                 wrappingSlots(11),
                 {"Meas - Calc lies beyond 32 bits in slot 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 1 "
                  "more: its Delta has wrapped around."}},
        WrapCase{"every_slot_of_a_huge_table_wraps",
                 0,
                 wrappingSlots(300000),
                 {"Meas - Calc lies beyond 32 bits in slot 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and "
                  "299990 more: its Delta has wrapped around."}},
        WrapCase{"sum_wraps",
                 0,
                 {{true, 0, int32Max}, {true, 0, int32Max}},
                 {"The sum of the ticked Deltas lies beyond 32 bits: it has wrapped around, and "
                  "so has the Average Delta."}},
        WrapCase{"new_value_wraps",
                 int32Max,
                 {{true, 0, 1}},
                 {"Optical Offset plus Average Delta lies beyond 32 bits: the new value "
                  "-2147483648 has wrapped around.",
                  "The new value -2147483648 lies outside -32768 to 65535: the hex word shows only "
                  "its low 16 bits."}},
        WrapCase{"beyond_a_word",
                 69990,
                 {{true, 0, 10}},
                 {"The new value 70000 lies outside -32768 to 65535: the hex word shows only its "
                  "low 16 bits."}},
        WrapCase{"below_a_word",
                 -32768,
                 {{true, 0, -1}},
                 {"The new value -32769 lies outside -32768 to 65535: the hex word shows only its "
                  "low 16 bits."}}),
    [](const testing::TestParamInfo<WrapCase>& info) { return info.param.name; });
