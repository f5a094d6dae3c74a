#pragma once

#include <cstdint>
#include <limits>

#include "generator/day_table.h"

namespace kelvodrum {

// The line count of a GENERATE run is a signed 32-bit number. Another cycle
// is written only while its lines still fit in that count; a run long enough
// to reach the limit ends there as if a key had been pressed.
constexpr bool anotherCycleFits(std::int32_t combinationCount) {
    return combinationCount <= std::numeric_limits<std::int32_t>::max() - dayTable::dayCount;
}

}  // namespace kelvodrum
