#pragma once

#include <cstdint>

#include "generator/local_clock.h"
#include "services/extended_real.h"

namespace kelvodrum {

class RandomSource;

// The whole-number terms built from the calendar date and five draws. Each is
// exact in double precision: every product stays below 2^53.
struct SeedTerms {
    double a = 0;
    double b = 0;
    double c = 0;
    double e = 0;
    double f = 0;
};

// Draws five values from the (already seeded) source and combines them with
// the month, day and year of the date.
SeedTerms drawSeedTerms(RandomSource& random, const LocalDateTime& date);

// G = F * (t2 * u6 + 1) + E, each operation rounded to nearest in extended
// precision, the result rounded to double.
double combineSeedTerms(const SeedTerms& terms, const ExtendedReal& t2, double u6);

// G to the nearest whole number, ties to even. G can pass 2^31 late in the
// year; such a value is wrapped modulo 2^32 into the signed 32-bit range so
// that those runs keep distinct seeds instead of all sharing one.
std::int32_t seedFromCombination(double g);

// The seed of a GENERATE run, from the local date and two readings of the
// time of day. Leaves the source seeded from the first reading and advanced
// by six draws; the caller reseeds it with the result.
std::int32_t clockSeed(RandomSource& random, LocalClock& clock);

}  // namespace kelvodrum
