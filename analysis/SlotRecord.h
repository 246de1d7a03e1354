#pragma once

#include <cstdint>

namespace corvane {

// One line of the cassette mapping table.
struct SlotRecord
{
    bool select = false;
    std::int32_t slot = 0;
    std::int32_t calc = 0;
    std::int32_t meas = 0;
    double thick = 0;
    // Calculated fields, set by the table's calculated-fields event.
    std::int32_t delta = 0;
    std::int32_t hex = 0;

    bool operator==(const SlotRecord&) const = default;
};

} // namespace corvane
