#pragma once

#include <cstddef>
#include <cstdint>

#include "services/extended_real.h"

namespace kelvodrum {

// The program's one pseudo-random generator: a 32-bit linear congruential
// generator whose whole state is the single-precision bit pattern of the last
// seed. Its arithmetic is fixed to the bit, so a seed always gives the same
// draws.
class RandomSource {
public:
    static constexpr std::uint32_t initialState = 0xFFFFFFFFu;
    static constexpr std::uint32_t multiplier = 134775813u;

    // Rounds the value once to the nearest single-precision number (ties to
    // even) and takes its 32 bits as the state.
    void seed(const ExtendedReal& value);
    void seed(std::int32_t value) { seed(ExtendedReal(value)); }
    // Advances one step; returns u = s * 2^-31 with s the state's upper 31
    // bits, so 0 <= u < 1 and u is exact in double precision.
    double next() { return static_cast<double>(step()) * 0x1p-31; }
    // One step turned into a digit 0 to 9: floor(10 * u), in integers. Inline:
    // GENERATE draws three for every line it writes.
    int nextDigit() {
        const std::uint64_t s = step();
        return static_cast<int>((10u * s) >> 31);
    }

    // The most draws nextDigitCharacters takes at once: a year of output
    // lines, three draws a line.
    static constexpr std::size_t maxDrawsAtOnce = 1095;

    // The next `count` draws (at most maxDrawsAtOnce) as digit characters '0'
    // to '9', the same digits as `count` nextDigit calls. The generator
    // stepped k times is again a generator of this kind, x -> a_k x + c_k, so
    // every state is computed from the one before them all and none waits on
    // another: the loop runs many draws side by side.
    void nextDigitCharacters(char* out, std::size_t count);

    // Advances `count` steps at once (at most maxDrawsAtOnce), as `count`
    // draws would.
    void skip(std::size_t count);

    // The whole state, from which a year's digits are drawn side by side.
    std::uint32_t state() const { return state_; }

private:
    // Advances the state and gives its upper 31 bits.
    std::uint32_t step() {
        state_ = state_ * multiplier + 1u;  // wraps modulo 2^32
        return state_ >> 1;
    }

    std::uint32_t state_ = initialState;
};

}  // namespace kelvodrum
