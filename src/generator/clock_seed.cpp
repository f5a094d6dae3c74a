#include "generator/clock_seed.h"

#include <cmath>
#include <limits>

#include "generator/random_source.h"

namespace kelvodrum {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the seed combination needs a 64-bit significand");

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

double combineSeedTerms(const SeedTerms& terms, long double t2, double u6) {
    long double g = t2 * static_cast<long double>(u6);
    g = g + 1.0L;
    g = static_cast<long double>(terms.f) * g;
    g = g + static_cast<long double>(terms.e);
    return static_cast<double>(g);
}

std::int32_t seedFromCombination(double g) {
    // G is at least 3 and below 2^63, so its nearest integer fits in 64 bits.
    const auto nearest = static_cast<std::int64_t>(std::nearbyint(g));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nearest));
}

std::int32_t clockSeed(RandomSource& random, LocalClock& clock) {
    const LocalDateTime first = clock.now();
    random.seed(secondsSinceMidnight(first));
    const SeedTerms terms = drawSeedTerms(random, first);
    const long double t2 = secondsSinceMidnight(clock.now());
    const double u6 = random.next();
    return seedFromCombination(combineSeedTerms(terms, t2, u6));
}

}  // namespace kelvodrum
