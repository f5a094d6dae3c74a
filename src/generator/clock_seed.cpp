#include "generator/clock_seed.h"

#include <cmath>

#include "generator/random_source.h"

namespace kelvodrum {

SeedTerms drawSeedTerms(RandomSource& random, const LocalDateTime& date) {
    // The calendar as the seed has always read it: month and day as 16-bit
    // integers, the year as a single-precision real.
    const double month = static_cast<std::int16_t>(date.month);
    const double day = static_cast<std::int16_t>(date.day);
    const double year = static_cast<float>(date.year);

    SeedTerms terms;
    terms.a = std::floor(year * random.next() + 1) + 1;
    terms.b = terms.a * std::floor(day * random.next() + 1);
    terms.c = terms.b * (std::floor(month * random.next()) + 1);
    terms.e = terms.c * (std::floor(terms.c * random.next()) + 1);
    terms.f = std::floor(year * random.next() + day);
    return terms;
}

double combineSeedTerms(const SeedTerms& terms, const ExtendedReal& t2, double u6) {
    ExtendedReal g = t2 * ExtendedReal::fromDouble(u6);
    g = g + ExtendedReal(1);
    g = ExtendedReal::fromDouble(terms.f) * g;
    g = g + ExtendedReal::fromDouble(terms.e);
    return g.toDouble();
}

std::int32_t seedFromCombination(double g) {
    // G is at least 3 and far below 2^63, so its nearest integer always fits
    // in 64 bits.
    const std::int64_t nearest = ExtendedReal::fromDouble(g).nearestInteger().value_or(0);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nearest));
}

std::int32_t clockSeed(RandomSource& random, LocalClock& clock) {
    const LocalDateTime first = clock.now();
    random.seed(secondsSinceMidnight(first));
    const SeedTerms terms = drawSeedTerms(random, first);
    const ExtendedReal t2 = secondsSinceMidnight(clock.now());
    const double u6 = random.next();
    return seedFromCombination(combineSeedTerms(terms, t2, u6));
}

}  // namespace kelvodrum
