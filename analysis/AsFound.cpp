/*
 * Averages an earlier table over the slot numbers ticked in the table shown. The ticks become an
 * ascending list without duplicates, which is split by whether the earlier table has each number;
 * averages() then serves calculateOffset as its row test. When no number is shared, a reason is
 * kept instead, and noAverageText words it.
 */
#include "AsFound.h"

#include <algorithm>

namespace corvane {

bool AsFound::averages(std::int32_t slot) const
{
    // The binary search relies on averagedSlots being ascending.
    return std::binary_search(averagedSlots.begin(), averagedSlots.end(), slot);
}

AsFound compareAsFound(std::span<const SlotRecord> shown, std::span<const SlotRecord> earlier,
                       std::int32_t earlierOpticalOffset)
{
    std::vector<std::int32_t> ticked;
    for (const SlotRecord& record : shown)
        if (record.select)
            ticked.push_back(record.slot);
    std::sort(ticked.begin(), ticked.end());
    // unique drops only neighbouring equals, so the sort must come first.
    ticked.erase(std::unique(ticked.begin(), ticked.end()), ticked.end());

    std::vector<bool> found(ticked.size(), false);
    for (const SlotRecord& record : earlier) {
        const auto at = std::lower_bound(ticked.begin(), ticked.end(), record.slot);
        if (at != ticked.end() && *at == record.slot)
            found[static_cast<std::size_t>(at - ticked.begin())] = true;
    }

    // Walking ticked in order keeps both lists ascending: ticks 2, 5, 7 against earlier rows 5, 5,
    // 9 give averaged {5} and missing {2, 7}.
    AsFound result;
    for (std::size_t i = 0; i < ticked.size(); ++i)
        (found[i] ? result.averagedSlots : result.missingSlots).push_back(ticked[i]);
    // averagedSlots must be complete by now, since the lambda reads it through result. Without
    // ticks the reason is NothingTicked, even if the earlier table is empty too.
    if (!result.averagedSlots.empty())
        result.results =
            calculateOffset(earlier, earlierOpticalOffset, [&result](const SlotRecord& record) {
                return result.averages(record.slot);
            });
    else if (ticked.empty())
        result.noAverage = AsFound::NoAverage::NothingTicked;
    else if (earlier.empty())
        result.noAverage = AsFound::NoAverage::NoRows;
    else
        result.noAverage = AsFound::NoAverage::NoTickedSlot;
    return result;
}

std::string noAverageText(AsFound::NoAverage why, std::size_t table)
{
    const std::string name = "table " + std::to_string(table);
    switch (why) {
    case AsFound::NoAverage::NothingTicked:
        return "no slot is ticked";
    case AsFound::NoAverage::NoRows:
        return name + " has no rows";
    case AsFound::NoAverage::NoTickedSlot:
        break;
    }
    return name + " has none of the ticked slots";
}

} // namespace corvane
