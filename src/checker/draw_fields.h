#pragma once

#include <compare>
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
inline std::string_view withoutBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// A date as draw histories write it, blanks around it ignored:
// "MM/DD/YYYY" (the month and the day of one or two digits),
// "YYYY-MM-DD", or "YYYY-MM-DDTHH:MM:SS" with an optional fraction of a
// second (".000"), the time of day read and dropped. Whether the text is
// such a date of a day that exists; `date` is set only when it is.
bool parseDrawDate(std::string_view text, DrawDate& date);

// What the readers of numbers below give for a text that is none.
inline constexpr int noNumber = -1;

// A pick-3 draw, blanks around it ignored: three digits ("911", "002"), or
// the three digits apart, separated by one "-" or by blanks ("9-1-1",
// "9 1 1"). The number, 0 to 999; noNumber for any other text.
int parseDraw(std::string_view text);

// A whole number of one to `maxDigits` decimal digits, blanks around it
// ignored; noNumber for any other text.
int parseSmallNumber(std::string_view text, int maxDigits);

}  // namespace kelvodrum
