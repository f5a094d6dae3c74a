/*
 * Reads the real-time clock, breaks it into local calendar fields with localtime_r, and turns a
 * reading into seconds since midnight in extended precision.
 */
#include "generator/local_clock.h"

#include <algorithm>
#include <cstdint>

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
    // Nanoseconds are truncated to milliseconds: 999,999,999 becomes 999.
    reading.millisecond = static_cast<int>(nanoseconds / 1000000);
    return reading;
}

ExtendedReal secondsSinceMidnight(const LocalDateTime& time) {
    const std::int64_t milliseconds =
        time.hour * std::int64_t{3600000} + time.minute * 60000 + time.second * 1000 + time.millisecond;
    // For example, 01:02:03.456 gives 3,723,456 milliseconds, divided exactly here to 3723.456
    // seconds.
    return ExtendedReal(milliseconds) / ExtendedReal(1000);
}

}  // namespace kelvodrum
