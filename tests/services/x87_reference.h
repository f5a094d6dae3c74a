#pragma once

// The x87 extended format as the reference for ExtendedReal. Only machines
// whose long double has a 64-bit significand (amd64, i386) have it; there
// KELVODRUM_X87_REFERENCE is defined.

#include <cfloat>
#include <cmath>

#include "services/extended_real.h"

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
#define KELVODRUM_X87_REFERENCE 1
#endif

namespace kelvodrum::testing {

inline constexpr const char* noX87Reference = "no x87 extended long double on this machine to compare with";

#ifdef KELVODRUM_X87_REFERENCE

// Random operands per comparison: millions, in about a second, in an
// optimised build; an unoptimised (sanitizer) build checks fewer.
#ifdef __OPTIMIZE__
inline constexpr int x87Rounds = 1 << 20;
#else
inline constexpr int x87Rounds = 1 << 17;
#endif

inline long double toLongDouble(const ExtendedReal& x) {
    const long double magnitude = std::ldexp(static_cast<long double>(x.significand()), x.exponent());
    return x.negative() ? -magnitude : magnitude;
}

// Same value and same sign, so that -0 and +0 differ too.
inline bool sameBits(const ExtendedReal& ours, long double reference) {
    const long double value = toLongDouble(ours);
    return value == reference && std::signbit(value) == std::signbit(reference);
}

#endif

}  // namespace kelvodrum::testing
