#pragma once

#include <ctime>

#include "services/extended_real.h"

namespace kelvodrum {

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

}  // namespace kelvodrum
