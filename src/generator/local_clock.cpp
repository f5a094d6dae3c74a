#include "generator/local_clock.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace kelvodrum {

static_assert(std::numeric_limits<long double>::digits == 64, "the time of day needs a 64-bit significand");

LocalDateTime SystemClock::now() {
    timespec stamp{};
    clock_gettime(CLOCK_REALTIME, &stamp);
    std::tm local{};
    localtime_r(&stamp.tv_sec, &local);
    LocalDateTime reading;
    reading.year = local.tm_year + 1900;
    reading.month = local.tm_mon + 1;
    reading.day = local.tm_mday;
    reading.hour = local.tm_hour;
    reading.minute = local.tm_min;
    // A leap second is shown as second 60; keep the time of day inside the day.
    reading.second = std::min(local.tm_sec, 59);
    reading.millisecond = static_cast<int>(stamp.tv_nsec / 1000000);
    return reading;
}

long double secondsSinceMidnight(const LocalDateTime& time) {
    const long milliseconds =
        time.hour * 3600000L + time.minute * 60000L + time.second * 1000L + time.millisecond;
    return static_cast<long double>(milliseconds) / 1000.0L;
}

}  // namespace kelvodrum
