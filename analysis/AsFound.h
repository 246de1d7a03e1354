#pragma once

#include "OffsetCalculation.h"
#include "SlotRecord.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvane {

// An earlier table of the capture beside the one shown: how the machine was found before the
// adjustment whose result the table shown is. It is averaged over the slot numbers ticked in
// the table shown, every row of such a number counting (as the report's --select ticks them),
// so that both averages speak of the same slots.
struct AsFound
{
    enum class NoAverage
    {
        NothingTicked, // the table shown has no ticked row
        NoRows,        // the earlier table has no rows
        NoTickedSlot,  // it has rows, but none of a ticked slot number
    };

    std::vector<std::int32_t> averagedSlots; // ticked slot numbers it has, ascending
    std::vector<std::int32_t> missingSlots;  // ticked slot numbers it lacks, ascending
    // Its optical offset with its Average Delta over those rows and the New Value that gives;
    // nothing when no ticked slot number is in common (no average: not 0).
    std::optional<OffsetResults> results;
    // Why there are no results (read only then).
    NoAverage noAverage = NoAverage::NothingTicked;

    // Whether the earlier table's rows of this slot number are averaged.
    bool averages(std::int32_t slot) const;
};

// Compares the earlier table's rows (with their Deltas set, as the slot table holds them) and
// optical offset with the ticks of the table shown.
AsFound compareAsFound(std::span<const SlotRecord> shown, std::span<const SlotRecord> earlier,
                       std::int32_t earlierOpticalOffset);

// Why an earlier table (`table`, counted from 1) has no as-found average, a few lower-case words.
std::string noAverageText(AsFound::NoAverage why, std::size_t table);

} // namespace corvane
