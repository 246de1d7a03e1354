#pragma once

#include "SlotRecord.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace corvane {

// What the engineer should know before typing the new value in: the results are worked out in
// 32-bit two's complement, as the calculation has always done, so a Delta, the sum of the
// ticked Deltas or the new value beyond 32 bits wraps around silently; and the prober's
// parameter is a 16-bit word, so a new value outside -32768 to 65535 does not fit it.
// One line per kind of problem, of a few lines' length whatever the table (the first slots
// that wrapped are named, the others counted); none when the numbers shown are exact.
std::vector<std::string> wrapWarnings(std::span<const SlotRecord> records,
                                      std::int32_t opticalOffset);

} // namespace corvane
