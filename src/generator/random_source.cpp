#include "generator/random_source.h"

#include <array>
#include <bit>

namespace kelvodrum {

namespace {

// The generator stepped k times as one step, x -> multiplier x + increment
// (modulo 2^32), for k = 1 to maxDrawsAtOnce.
struct Jump {
    std::uint32_t multiplier;
    std::uint32_t increment;
};

constexpr std::array<Jump, RandomSource::maxDrawsAtOnce> jumps = [] {
    std::array<Jump, RandomSource::maxDrawsAtOnce> table{};
    Jump jump{RandomSource::multiplier, 1u};
    for (Jump& entry : table) {
        entry = jump;
        // One more step: m (a x + c) + 1.
        jump = {RandomSource::multiplier * jump.multiplier, RandomSource::multiplier * jump.increment + 1u};
    }
    return table;
}();

}  // namespace

void RandomSource::seed(const ExtendedReal& value) { state_ = std::bit_cast<std::uint32_t>(value.toFloat()); }

void RandomSource::nextDigitCharacters(char* out, std::size_t count) {
    const std::uint32_t start = state_;
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t state = jumps[k].multiplier * start + jumps[k].increment;
        // floor(10 s / 2^31) with s the state's upper 31 bits: the state with
        // its lowest bit cleared is 2 s, and the digit is 10 times that in 64
        // bits, shifted down by 32.
        const std::uint64_t tenTimes = std::uint64_t{state & ~1u} * 10u;
        out[k] = static_cast<char>('0' + (tenTimes >> 32));
    }
    skip(count);
}

void RandomSource::skip(std::size_t count) {
    if (count > 0) state_ = jumps[count - 1].multiplier * state_ + jumps[count - 1].increment;
}

}  // namespace kelvodrum
