#pragma once

#include <cstdint>
#include <ctime>

#include "services/extended_real.h"

namespace kelvodrum {

class RandomSource;

// A reading of the local calendar and time of day, to the millisecond.
struct LocalDateTime {
    int year = 0;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Where the clock seed reads the local date and time; tests inject a frozen one.
class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual LocalDateTime now() = 0;
};

// The system's real-time clock in the local time zone.
class SystemClock final : public LocalClock {
public:
    LocalDateTime now() override;
};

// The local date and time of an instant given as seconds since the epoch and
// nanoseconds into that second.
LocalDateTime localDateTimeAt(std::time_t seconds, long nanoseconds);

// The time of day as seconds since midnight: whole milliseconds divided by
// 1000 in extended precision, 0 to 86399.999.
ExtendedReal secondsSinceMidnight(const LocalDateTime& time);

// A clock standing still at one local date and time: every reading gives it,
// as the system clock does when a run starts within one millisecond.
class FrozenClock final : public LocalClock {
public:
    explicit FrozenClock(const LocalDateTime& time) : time_(time) {}
    LocalDateTime now() override { return time_; }

private:
    LocalDateTime time_;
};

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
