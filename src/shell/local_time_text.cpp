/*
 * Reads a fixed-layout local date and time purely by position. The length must be 19 or 23, each
 * separator must sit at its fixed offset, each field is taken with digitsAt, and the values are
 * range-checked, with February following the Gregorian leap rule.
 */
#include "shell/local_time_text.h"

namespace kelvodrum {

namespace {

// Exactly `count` decimal digits from `at`, or -1.
int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    // Text that is too short, or has a non-digit in the field, gives -1, which the range checks
    // then reject.
    if (at + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Gregorian: 1900 is not a leap year, 2000 is.
bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

}  // namespace

std::optional<LocalDateTime> parseLocalTime(std::string_view text) {
    // YYYY-MM-DD HH:MM:SS is 19 characters; .mmm makes 23.
    if (text.size() != 19 && text.size() != 23) return std::nullopt;
    const auto separatorAt = [&](std::size_t at, char wanted) { return text[at] == wanted; };
    if (!separatorAt(4, '-') || !separatorAt(7, '-') || !separatorAt(10, ' ') || !separatorAt(13, ':') ||
        !separatorAt(16, ':') || (text.size() == 23 && !separatorAt(19, '.'))) {
        return std::nullopt;
    }
    LocalDateTime time;
    time.year = digitsAt(text, 0, 4);
    time.month = digitsAt(text, 5, 2);
    time.day = digitsAt(text, 8, 2);
    time.hour = digitsAt(text, 11, 2);
    time.minute = digitsAt(text, 14, 2);
    time.second = digitsAt(text, 17, 2);
    time.millisecond = text.size() == 23 ? digitsAt(text, 20, 3) : 0;
    // Month is checked before daysInMonth is called, so days[month - 1] stays inside the table.
    // Any -1 from digitsAt fails a < 0 or < 1 test.
    if (time.year < 1 || time.month < 1 || time.month > 12 || time.day < 1 ||
        time.day > daysInMonth(time.year, time.month) || time.hour < 0 || time.hour > 23 || time.minute < 0 ||
        time.minute > 59 || time.second < 0 || time.second > 59 || time.millisecond < 0) {
        return std::nullopt;
    }
    return time;
}

}  // namespace kelvodrum
