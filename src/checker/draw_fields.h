#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace kelvodrum {

// A day of the Gregorian calendar.
struct DrawDate {
    int year = 0;
    int month = 0;
    int day = 0;

    friend auto operator<=>(const DrawDate&, const DrawDate&) = default;
};

// Whether the day exists: February 29 in leap years only.
bool dateExists(int year, int month, int day);

// The date in American month-day form, month x 100 + day: 911 for September
// 11, 1231 for December 31.
inline int monthDayNumber(const DrawDate& date) { return date.month * 100 + date.day; }

// "YYYY-MM-DD".
std::string dateText(const DrawDate& date);

// The text without the blanks (spaces and tabs) around it.
std::string_view withoutBlanks(std::string_view text);

// A date as draw histories write it, blanks around it ignored:
// "MM/DD/YYYY" (the month and the day of one or two digits),
// "YYYY-MM-DD", or "YYYY-MM-DDTHH:MM:SS" with an optional fraction of a
// second (".000"), the time of day read and dropped. Nothing for any other
// text or a day that does not exist.
std::optional<DrawDate> parseDrawDate(std::string_view text);

// A pick-3 draw, blanks around it ignored: three digits ("911", "002"), or
// the three digits apart, separated by one "-" or by blanks ("9-1-1",
// "9 1 1"). The number, 0 to 999; nothing for any other text.
std::optional<int> parseDraw(std::string_view text);

// A whole number of one to `maxDigits` decimal digits, blanks around it
// ignored; nothing for any other text.
std::optional<int> parseSmallNumber(std::string_view text, int maxDigits);

}  // namespace kelvodrum
