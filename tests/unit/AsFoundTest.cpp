/*
 * Checks compareAsFound, which averages an earlier table's deltas over the slot numbers ticked in
 * the table shown, then adds the earlier optical offset. Each case gives both tables as short
 * rows, which are expanded to full slot records before the comparison. One parameterised test body
 * checks the slot lists, then either the averaged results or the reason there are none. The cases
 * share no state, so they can run in any order.
 */
#include "AsFound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace corvane;

namespace {

struct Row
{
    std::int32_t slot;
    std::int32_t delta;
    // Rows written as {slot, delta} are unticked, which is how most earlier tables below are
    // given.
    bool ticked = false;
};

// Rows as the slot table holds them: the Delta set from Meas and Calc.
std::vector<SlotRecord> records(const std::vector<Row>& rows)
{
    std::vector<SlotRecord> out;
    for (const Row& r : rows) {
        SlotRecord record;
        record.select = r.ticked;
        record.slot = r.slot;
        // Calc differs per slot and Meas is built from it, so Meas - Calc equals the stored delta:
        // slot 13 with delta -1 gives 13000 and 12999.
        record.calc = 1000 * r.slot;
        record.meas = record.calc + r.delta;
        record.delta = r.delta;
        record.hex = r.delta;
        out.push_back(record);
    }
    return out;
}

struct AsFoundCase
{
    const char* name;
    std::vector<Row> shown;
    std::vector<Row> earlier;
    // Added to the average to give the new value: an average of 6 with -10 gives -4.
    std::int32_t earlierOptical;
    // Compared as a whole vector, so order counts, and a slot ticked twice is listed once.
    std::vector<std::int32_t> averaged;
    // Slots ticked in the table shown that have no row in the earlier one, also in order.
    std::vector<std::int32_t> missing;
    // The Average Delta and New Value, or why there are none.
    std::optional<std::pair<std::int32_t, std::int32_t>> average;
    // Compared only when average is empty, so cases with an average leave it at the default.
    AsFound::NoAverage noAverage = AsFound::NoAverage::NothingTicked;
};

class AsFoundComparison : public testing::TestWithParam<AsFoundCase>
{
};

} // namespace

TEST_P(AsFoundComparison, AveragesTheSameSlotNumbers)
{
    const AsFoundCase& c = GetParam();
    const std::vector<SlotRecord> shown = records(c.shown);
    const std::vector<SlotRecord> earlier = records(c.earlier);
    // The argument order matters: ticks are taken from the first table and deltas from the second.
    const AsFound found = compareAsFound(shown, earlier, c.earlierOptical);
    EXPECT_EQ(found.averagedSlots, c.averaged);
    EXPECT_EQ(found.missingSlots, c.missing);
    // Must be an ASSERT: it ends the test on a mismatch, before found.results is dereferenced
    // while empty.
    ASSERT_EQ(found.results.has_value(), c.average.has_value());
    if (c.average) {
        EXPECT_EQ(found.results->opticalOffset, c.earlierOptical);
        EXPECT_EQ(found.results->averageDelta, c.average->first);
        EXPECT_EQ(found.results->newOffset, c.average->second);
        // The expected text comes from hexWordText itself, so this checks that text and number
        // agree, not how the text is formatted.
        EXPECT_EQ(found.results->averageDeltaHex, hexWordText(c.average->first));
        EXPECT_EQ(found.results->newOffsetHex, hexWordText(c.average->second));
    } else {
        EXPECT_EQ(found.noAverage, c.noAverage);
    }
    // Asks about every earlier row, including those left out: in missing_slot, slot 1 must give
    // true and slot 25 false.
    for (const SlotRecord& row : earlier)
        EXPECT_EQ(found.averages(row.slot),
                  std::find(c.averaged.begin(), c.averaged.end(), row.slot) != c.averaged.end());
}

// Truncation goes toward zero: -5 and -6 sum to -11, halved to -5, and offset 100 makes 95. An
// earlier table with no rows must report NoRows, although its ticked slot is also listed as
// missing. The lambda turns each name into part of the test name, so names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AsFoundComparison,
    testing::Values(
        // Before: 50, 40, 30 over slots 1, 13, 25: average 40, with offset 60 the value 100.
        AsFoundCase{"same_slots",
                    {{1, 2, true}, {13, -1, true}, {25, 1, true}},
                    {{1, 50}, {13, 40}, {25, 30}},
                    60,
                    {1, 13, 25},
                    {},
                    {{40, 100}}},
        // Only the ticked slot numbers count, whatever the earlier table's own ticks.
        AsFoundCase{"earlier_ticks_ignored",
                    {{1, 0}, {13, 0, true}, {25, 0}},
                    {{1, 500, true}, {13, 8}, {25, 700}},
                    0,
                    {13},
                    {},
                    {{8, 8}}},
        // Slot 13 is not in the earlier table: left out of its average, and named.
        AsFoundCase{"missing_slot",
                    {{1, 0, true}, {13, 0, true}},
                    {{1, 6}, {25, 90}},
                    -10,
                    {1},
                    {13},
                    {{6, -4}}},
        // A slot number on two earlier rows counts both: (3 + 6) / 2, truncated.
        AsFoundCase{"shared_slot_number_counts_every_row",
                    {{1, 0, true}, {2, 0}},
                    {{1, 3}, {1, 6}, {2, 100}},
                    0,
                    {1},
                    {},
                    {{4, 4}}},
        // Ticked twice in the table shown, averaged once per earlier row.
        AsFoundCase{"slot_number_ticked_twice",
                    {{7, 0, true}, {7, 0, true}, {8, 0, true}},
                    {{7, 10}, {8, 21}},
                    0,
                    {7, 8},
                    {},
                    {{15, 15}}},
        AsFoundCase{"truncates_toward_zero",
                    {{1, 0, true}, {2, 0, true}},
                    {{1, -5}, {2, -6}},
                    100,
                    {1, 2},
                    {},
                    {{-5, 95}}},
        // No slot in common: no average, not 0.
        AsFoundCase{"no_slot_in_common",
                    {{13, 0, true}, {25, 0, true}},
                    {{1, 4}, {2, 5}},
                    100,
                    {},
                    {13, 25},
                    std::nullopt,
                    AsFound::NoAverage::NoTickedSlot},
        AsFoundCase{"earlier_without_rows",
                    {{1, 0, true}},
                    {},
                    100,
                    {},
                    {1},
                    std::nullopt,
                    AsFound::NoAverage::NoRows},
        AsFoundCase{"nothing_ticked",
                    {{1, 0}},
                    {{1, 4}},
                    100,
                    {},
                    {},
                    std::nullopt,
                    AsFound::NoAverage::NothingTicked},
        AsFoundCase{"no_rows_shown",
                    {},
                    {{1, 4}},
                    100,
                    {},
                    {},
                    std::nullopt,
                    AsFound::NoAverage::NothingTicked}),
    [](const testing::TestParamInfo<AsFoundCase>& info) { return info.param.name; });
