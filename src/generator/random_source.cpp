#include "generator/random_source.h"

#include <bit>

namespace kelvodrum {

void RandomSource::seed(const ExtendedReal& value) { state_ = std::bit_cast<std::uint32_t>(value.toFloat()); }

std::uint32_t RandomSource::step() {
    state_ = state_ * multiplier + 1u;  // wraps modulo 2^32
    return state_ >> 1;
}

double RandomSource::next() { return static_cast<double>(step()) * 0x1p-31; }

int RandomSource::nextDigit() {
    const std::uint64_t s = step();
    return static_cast<int>((10u * s) >> 31);
}

}  // namespace kelvodrum
