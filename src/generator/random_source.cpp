#include "generator/random_source.h"

#include <bit>

namespace kelvodrum {

void RandomSource::seed(const ExtendedReal& value) { state_ = std::bit_cast<std::uint32_t>(value.toFloat()); }

}  // namespace kelvodrum
