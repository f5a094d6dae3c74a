#include "checker/number_field.h"

#include <array>
#include <cstddef>
#include <limits>
#include <optional>

namespace kelvodrum {

namespace {

constexpr int significantDigitLimit = 18;
// Beyond this an exponent only decides between overflow and zero.
constexpr long long exponentClamp = 1'000'000;
// 10^27 is the largest power of ten a 64-bit significand holds exactly.
constexpr long long exactPowerLimit = 27;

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

// 10^exponent for exponent >= 0. Up to 10^27 the power is exact. Beyond it
// the power is built by repeated squaring, each step rounded, so its last bits
// may differ from a single rounding; a mantissa of at most 18 digits times
// such a power is at least 10^28, or divided by it below 10^-9, and either
// way far from any value that toInt32 tells apart.
ExtendedReal powerOfTen(long long exponent) {
    static const std::array<ExtendedReal, exactPowerLimit + 1> exactPowers = [] {
        std::array<ExtendedReal, exactPowerLimit + 1> powers;
        ExtendedReal power(1);
        for (ExtendedReal& entry : powers) {
            entry = power;
            power = power * ExtendedReal(10);
        }
        return powers;
    }();
    if (exponent <= exactPowerLimit) return exactPowers[static_cast<std::size_t>(exponent)];
    ExtendedReal power(1);
    ExtendedReal square(10);
    for (; exponent > 0; exponent >>= 1) {
        if ((exponent & 1) != 0) power = power * square;
        square = square * square;
    }
    return power;
}

// mantissa x 10^exponent with a single rounding while the power is exact.
ExtendedReal scaled(std::uint64_t mantissa, long long exponent) {
    const ExtendedReal m(static_cast<std::int64_t>(mantissa));
    if (mantissa == 0 || exponent == 0) return m;
    if (exponent > 0) return m * powerOfTen(exponent);
    return m / powerOfTen(-exponent);
}

ExtendedReal decimalValue(std::string_view text) {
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
    if (!sawDigit) return ExtendedReal();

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

    const ExtendedReal magnitude = scaled(mantissa, exponent);
    return negative ? -magnitude : magnitude;
}

// text is what follows the ampersand.
ExtendedReal radixValue(std::string_view text) {
    if (text.empty()) return ExtendedReal();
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
            if (!isDecimalDigit(text[0])) return ExtendedReal();
            pos = 0;
            break;
    }

    const std::size_t firstDigit = pos;
    // Exact up to 64 bits; a longer value only needs to stay out of range.
    const ExtendedReal radix(base);
    ExtendedReal value;
    for (int digit = 0; pos < text.size() && (digit = digitValue(text[pos], base)) >= 0; ++pos) {
        value = value * radix + ExtendedReal(digit);
    }
    if (pos == firstDigit || text[firstDigit] == '0') return value;

    if (value >= ExtendedReal(0x8000) && value <= ExtendedReal(0xFFFF)) return value - ExtendedReal(0x10000);
    if (value >= ExtendedReal(0x80000000) && value <= ExtendedReal(0xFFFFFFFF)) {
        return value - ExtendedReal(0x100000000);
    }
    return value;
}

}  // namespace

ExtendedReal fieldValue(std::string_view text) {
    if (!text.empty() && text[0] == '&') return radixValue(text.substr(1));
    return decimalValue(text);
}

std::int32_t toInt32(const ExtendedReal& value) {
    constexpr std::int32_t outOfRange = std::numeric_limits<std::int32_t>::min();
    const std::optional<std::int64_t> whole = value.nearestInteger();
    if (!whole || *whole < outOfRange || *whole > std::numeric_limits<std::int32_t>::max()) return outOfRange;
    return static_cast<std::int32_t>(*whole);
}

}  // namespace kelvodrum
