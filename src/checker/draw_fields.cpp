#include "checker/draw_fields.h"

#include <cstdio>

namespace kelvodrum {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The value of text made of `minDigits` to `maxDigits` decimal digits and
// nothing else, or -1.
int digitsValue(std::string_view text, std::size_t minDigits, std::size_t maxDigits) {
    if (text.size() < minDigits || text.size() > maxDigits) return -1;
    int value = 0;
    for (const char c : text) {
        if (!isDigit(c)) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The digits of text[at] and text[at + 1], or of four from text[at], as a
// number; -1 when one is no digit.
int twoDigits(std::string_view text, std::size_t at) {
    const auto tens = static_cast<unsigned>(text[at] - '0');
    const auto ones = static_cast<unsigned>(text[at + 1] - '0');
    return tens < 10 && ones < 10 ? static_cast<int>(tens * 10 + ones) : -1;
}

int fourDigits(std::string_view text, std::size_t at) {
    const int high = twoDigits(text, at);
    const int low = twoDigits(text, at + 2);
    return high >= 0 && low >= 0 ? high * 100 + low : -1;
}

// Three digits and nothing else, as a number; -1 for any other text.
int threeDigits(std::string_view text) {
    const int high = twoDigits(text, 0);
    const auto last = static_cast<unsigned>(text[2] - '0');
    return high >= 0 && last < 10 ? high * 10 + static_cast<int>(last) : -1;
}

bool existing(int year, int month, int day, DrawDate& date) {
    if (!dateExists(year, month, day)) return false;
    date = DrawDate{year, month, day};
    return true;
}

// "HH:MM:SS" with an optional fraction of digits after a point.
bool isTimeOfDay(std::string_view text) {
    if (text.size() < 8 || text[2] != ':' || text[5] != ':') return false;
    const int hour = digitsValue(text.substr(0, 2), 2, 2);
    const int minute = digitsValue(text.substr(3, 2), 2, 2);
    const int second = digitsValue(text.substr(6, 2), 2, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
    const std::string_view fraction = text.substr(8);
    return fraction.empty() || (fraction[0] == '.' && digitsValue(fraction.substr(1), 1, 9) >= 0);
}

// "MM/DD/YYYY", the month and the day of one or two digits.
bool americanDate(std::string_view text, DrawDate& date) {
    std::size_t first = 0;
    while (first < text.size() && text[first] != '/') ++first;
    std::size_t second = first + 1;
    while (second < text.size() && text[second] != '/') ++second;
    if (second >= text.size()) return false;
    const int month = digitsValue(text.substr(0, first), 1, 2);
    const int day = digitsValue(text.substr(first + 1, second - first - 1), 1, 2);
    const int year = digitsValue(text.substr(second + 1), 4, 4);
    return existing(year, month, day, date);
}

// "YYYY-MM-DD", then nothing or "THH:MM:SS[.fff]".
bool isoDate(std::string_view text, DrawDate& date) {
    constexpr std::size_t dateLength = 10;
    if (text.size() < dateLength || text[4] != '-' || text[7] != '-') return false;
    const std::string_view time = text.substr(dateLength);
    if (!time.empty() && (time[0] != 'T' || !isTimeOfDay(time.substr(1)))) return false;
    return existing(digitsValue(text.substr(0, 4), 4, 4), digitsValue(text.substr(5, 2), 2, 2),
                    digitsValue(text.substr(8, 2), 2, 2), date);
}

// The separator between two digits of a draw written apart: "-", or a run
// of blanks; its length, or 0.
std::size_t separatorLength(std::string_view text, std::size_t at) {
    if (at < text.size() && text[at] == '-') return 1;
    std::size_t end = at;
    while (end < text.size() && isBlank(text[end])) ++end;
    return end - at;
}

}  // namespace

bool dateExists(int year, int month, int day) {
    constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= monthDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string dateText(const DrawDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

bool parseDrawDate(std::string_view text, DrawDate& date) {
    // The forms of the exports, read at once.
    if (text.size() == 10 && text[2] == '/' && text[5] == '/')
        return existing(fourDigits(text, 6), twoDigits(text, 0), twoDigits(text, 3), date);
    if (text.size() == 10 && text[4] == '-' && text[7] == '-')
        return existing(fourDigits(text, 0), twoDigits(text, 5), twoDigits(text, 8), date);
    text = withoutBlanks(text);
    // The month's one or two digits, then a slash.
    if (text.size() > 2 && (text[1] == '/' || text[2] == '/')) return americanDate(text, date);
    return isoDate(text, date);
}

int parseDraw(std::string_view text) {
    if (text.size() == 3) {
        const int together = threeDigits(text);
        if (together >= 0) return together;
    }
    text = withoutBlanks(text);
    const int together = digitsValue(text, 3, 3);
    if (together >= 0) return together;
    // Three digits apart, the two separators alike.
    if (text.size() < 5 || !isDigit(text[0])) return noNumber;
    const std::size_t firstGap = separatorLength(text, 1);
    const std::size_t middle = 1 + firstGap;
    if (firstGap == 0 || middle >= text.size() || !isDigit(text[middle])) return noNumber;
    const std::size_t secondGap = separatorLength(text, middle + 1);
    const std::size_t last = middle + 1 + secondGap;
    if (secondGap == 0 || last + 1 != text.size() || !isDigit(text[last]) ||
        (text[1] == '-') != (text[middle + 1] == '-'))
        return noNumber;
    return (text[0] - '0') * 100 + (text[middle] - '0') * 10 + (text[last] - '0');
}

int parseSmallNumber(std::string_view text, int maxDigits) {
    return digitsValue(withoutBlanks(text), 1, static_cast<std::size_t>(maxDigits));
}

}  // namespace kelvodrum
