#include "checker/number_field.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace kelvodrum {

static_assert(std::numeric_limits<long double>::digits == 64,
              "field values are computed with a 64-bit significand");

namespace {

constexpr int significantDigitLimit = 18;
// Beyond this an exponent only decides between overflow and zero.
constexpr long long exponentClamp = 1'000'000;
// 10^27 is the largest power of ten a 64-bit significand holds exactly.
constexpr int exactPowerLimit = 27;

constexpr std::array<long double, exactPowerLimit + 1> exactPowersOfTen = [] {
    std::array<long double, exactPowerLimit + 1> powers{};
    long double power = 1.0L;
    for (auto& entry : powers) {
        entry = power;
        power *= 10.0L;
    }
    return powers;
}();

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a digit in the given base, or -1 when c is no digit of it.
int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    }
    return value < base ? value : -1;
}

long double powerOfTen(long long exponent) {
    if (exponent <= exactPowerLimit) return exactPowersOfTen[static_cast<std::size_t>(exponent)];
    return std::pow(10.0L, static_cast<long double>(exponent));
}

// mantissa x 10^exponent with a single rounding while the power is exact.
long double scaled(std::uint64_t mantissa, long long exponent) {
    if (mantissa == 0) return 0.0L;
    const auto m = static_cast<long double>(mantissa);
    if (exponent == 0) return m;
    if (exponent > 0) return m * powerOfTen(exponent);
    return m / powerOfTen(-exponent);
}

long double decimalValue(std::string_view text) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    std::uint64_t mantissa = 0;
    int significantDigits = 0;
    long long exponent = 0;
    bool sawDigit = false;
    bool afterPoint = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '.' && !afterPoint) {
            afterPoint = true;
            continue;
        }
        if (!isDecimalDigit(c)) break;
        sawDigit = true;
        const int digit = c - '0';
        if (significantDigits == 0 && digit == 0) {
            // A leading zero only moves the point.
            if (afterPoint) --exponent;
        } else if (significantDigits < significantDigitLimit) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(digit);
            ++significantDigits;
            if (afterPoint) --exponent;
        } else if (!afterPoint) {
            // Digits past the eighteenth count as zeros.
            ++exponent;
        }
    }
    if (!sawDigit) return 0.0L;

    if (pos < text.size()) {
        const char c = text[pos];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            ++pos;
            bool negativeExponent = false;
            if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
                negativeExponent = text[pos] == '-';
                ++pos;
            }
            long long written = 0;
            for (; pos < text.size() && isDecimalDigit(text[pos]); ++pos) {
                if (written < exponentClamp) written = written * 10 + (text[pos] - '0');
            }
            exponent += negativeExponent ? -written : written;
        }
    }

    const long double magnitude = scaled(mantissa, exponent);
    return negative ? -magnitude : magnitude;
}

// text is what follows the ampersand.
long double radixValue(std::string_view text) {
    if (text.empty()) return 0.0L;
    int base = 8;
    std::size_t pos = 1;
    switch (text[0]) {
        case 'H':
        case 'h':
            base = 16;
            break;
        case 'B':
        case 'b':
            base = 2;
            break;
        case 'O':
        case 'o':
        case 'Q':
        case 'q':
            break;
        default:
            if (!isDecimalDigit(text[0])) return 0.0L;
            pos = 0;
            break;
    }

    const std::size_t firstDigit = pos;
    // Exact up to 64 bits; a longer value only needs to stay out of range.
    long double value = 0.0L;
    for (int digit = 0; pos < text.size() && (digit = digitValue(text[pos], base)) >= 0; ++pos) {
        value = value * base + digit;
    }
    if (pos == firstDigit || text[firstDigit] == '0') return value;

    if (value >= 0x8000 && value <= 0xFFFF) return value - 65536.0L;
    if (value >= 0x80000000u && value <= 0xFFFFFFFFu) return value - 4294967296.0L;
    return value;
}

}  // namespace

long double fieldValue(std::string_view text) {
    if (!text.empty() && text[0] == '&') return radixValue(text.substr(1));
    return decimalValue(text);
}

std::int32_t toInt32(long double value) {
    constexpr std::int32_t outOfRange = std::numeric_limits<std::int32_t>::min();
    // Also false for NaN.
    if (!(value > -2147483649.0L && value < 2147483648.0L)) return outOfRange;

    // The hardware rounding gives one of the two nearest integers; the exact
    // remainder then settles halves to the even one whatever the rounding mode.
    long long whole = std::llrint(value);
    const long double remainder = value - static_cast<long double>(whole);
    if (remainder > 0.5L || (remainder == 0.5L && whole % 2 != 0)) {
        ++whole;
    } else if (remainder < -0.5L || (remainder == -0.5L && whole % 2 != 0)) {
        --whole;
    }
    if (whole < outOfRange || whole > std::numeric_limits<std::int32_t>::max()) return outOfRange;
    return static_cast<std::int32_t>(whole);
}

}  // namespace kelvodrum
