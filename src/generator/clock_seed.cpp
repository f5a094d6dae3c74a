#include "generator/clock_seed.h"

#include <algorithm>
#include <cmath>

#include "generator/random_source.h"

namespace kelvodrum {

LocalDateTime SystemClock::now() {
    timespec stamp{};
    clock_gettime(CLOCK_REALTIME, &stamp);
    return localDateTimeAt(stamp.tv_sec, stamp.tv_nsec);
}

LocalDateTime localDateTimeAt(std::time_t seconds, long nanoseconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    LocalDateTime reading;
    reading.year = local.tm_year + 1900;
    reading.month = local.tm_mon + 1;
    reading.day = local.tm_mday;
    reading.hour = local.tm_hour;
    reading.minute = local.tm_min;
    // A leap second is shown as second 60; keep the time of day inside the day.
    reading.second = std::min(local.tm_sec, 59);
    reading.millisecond = static_cast<int>(nanoseconds / 1000000);
    return reading;
}

ExtendedReal secondsSinceMidnight(const LocalDateTime& time) {
    const std::int64_t milliseconds =
        time.hour * std::int64_t{3600000} + time.minute * 60000 + time.second * 1000 + time.millisecond;
    return ExtendedReal(milliseconds) / ExtendedReal(1000);
}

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
