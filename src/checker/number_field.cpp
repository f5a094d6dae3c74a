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

// Any magnitude past the 32-bit range, standing for one.
constexpr std::uint64_t outOfInt32Magnitude = std::uint64_t{1} << 32;
constexpr auto outOfInt32 = static_cast<std::int64_t>(outOfInt32Magnitude);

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

// A decimal form taken apart: its value is (negative ? -1 : 1) x mantissa x
// 10^exponent, and no digit at all is the value 0.
struct DecimalForm {
    bool negative = false;
    std::uint64_t mantissa = 0;
    long long exponent = 0;
};

DecimalForm decimalForm(std::string_view text) {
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
    if (!sawDigit) return DecimalForm();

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

    return DecimalForm{negative, mantissa, exponent};
}

ExtendedReal decimalValue(std::string_view text) {
    const DecimalForm form = decimalForm(text);
    const ExtendedReal magnitude = scaled(form.mantissa, form.exponent);
    return form.negative ? -magnitude : magnitude;
}

// The stored value of a decimal form in integers: the quotient rounded to
// the nearest, halves to the even one. The value rounded first to 64
// significant bits (fieldValue) rounds to the same integer: a mantissa of at
// most 18 significant digits over 10^k lies at least 10^-k from any half that
// it is not, more than half a unit of the 64th bit of a quotient below
// 10^(18-k). The powers of ten it divides by fit in 64 bits.
std::int64_t storedDecimal(const DecimalForm& form) {
    std::uint64_t magnitude = form.mantissa;
    // A mantissa of 18 digits over 10^19 or more rounds to 0.
    if (magnitude == 0 || form.exponent <= -(significantDigitLimit + 1)) return 0;
    if (form.exponent > 0) {
        // Anything from 10^10 on is out of range however it ends.
        if (form.exponent > 10) return outOfInt32;
        for (long long i = 0; i < form.exponent && magnitude <= outOfInt32Magnitude; ++i) magnitude *= 10;
    } else if (form.exponent < 0) {
        static constexpr auto powers = [] {
            std::array<std::uint64_t, significantDigitLimit + 1> table{};
            std::uint64_t power = 1;
            for (std::uint64_t& entry : table) {
                entry = power;
                power *= 10;
            }
            return table;
        }();
        const std::uint64_t power = powers[static_cast<std::size_t>(-form.exponent)];
        if (magnitude < power) {
            // Below 1: 1 when over a half, 0 (even) up to it; no division.
            magnitude = 2 * magnitude > power ? 1 : 0;
        } else {
            // Within 32 bits the division is a shorter one.
            const bool narrow = magnitude <= 0xFFFFFFFFu;
            const std::uint64_t quotient =
                narrow ? static_cast<std::uint32_t>(magnitude) / static_cast<std::uint32_t>(power)
                       : magnitude / power;
            const std::uint64_t remainder = magnitude - quotient * power;
            magnitude = quotient;
            if (2 * remainder > power || (2 * remainder == power && magnitude % 2 == 1)) ++magnitude;
        }
    }
    // The range holds one more negative number than positive ones.
    const std::uint64_t largest = std::uint64_t{1} << 31;
    if (magnitude > (form.negative ? largest : largest - 1)) return outOfInt32;
    return form.negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
}

// A radix form taken apart: its digits and their base, and whether a value
// in the upper half of 16 or 32 bits wraps to the negative one.
struct RadixForm {
    int base = 0;  // 0: no number at all
    std::string_view digits;
    bool wraps = false;
};

// text is what follows the ampersand.
RadixForm radixForm(std::string_view text) {
    if (text.empty()) return RadixForm();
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
            if (!isDecimalDigit(text[0])) return RadixForm();
            pos = 0;
            break;
    }
    const std::size_t firstDigit = pos;
    while (pos < text.size() && digitValue(text[pos], base) >= 0) ++pos;
    const std::string_view digits = text.substr(firstDigit, pos - firstDigit);
    return RadixForm{base, digits, !digits.empty() && digits[0] != '0'};
}

// The wrapped value of a radix form: 0x8000-0xFFFF and
// 0x80000000-0xFFFFFFFF less 2^16 and 2^32.
template <typename Number>
Number wrapped(const Number& value, const RadixForm& form) {
    if (!form.wraps) return value;
    if (value >= Number(0x8000) && value <= Number(0xFFFF)) return value - Number(0x10000);
    if (value >= Number(0x80000000) && value <= Number(0xFFFFFFFF)) return value - Number(0x100000000);
    return value;
}

ExtendedReal radixValue(std::string_view text) {
    const RadixForm form = radixForm(text);
    // Exact up to 64 bits; a longer value only needs to stay out of range.
    const ExtendedReal radix(form.base);
    ExtendedReal value;
    for (const char digit : form.digits) value = value * radix + ExtendedReal(digitValue(digit, form.base));
    return wrapped(value, form);
}

// The stored value of a radix form in integers; a value past the 32-bit
// range is out of range whatever its later digits.
std::int64_t storedRadix(std::string_view text) {
    const RadixForm form = radixForm(text);
    std::int64_t value = 0;
    for (const char digit : form.digits) {
        value = value * form.base + digitValue(digit, form.base);
        if (value > 0xFFFFFFFF) return outOfInt32;
    }
    value = wrapped(value, form);
    return value > std::numeric_limits<std::int32_t>::max() ? outOfInt32 : value;
}

}  // namespace

ExtendedReal fieldValue(std::string_view text) {
    if (!text.empty() && text[0] == '&') return radixValue(text.substr(1));
    return decimalValue(text);
}

std::int32_t storedFieldValue(std::string_view text) {
    const std::int64_t value =
        !text.empty() && text[0] == '&' ? storedRadix(text.substr(1)) : storedDecimal(decimalForm(text));
    return value == outOfInt32 ? std::numeric_limits<std::int32_t>::min() : static_cast<std::int32_t>(value);
}

std::int32_t storedDecimalValue(bool negative, std::uint64_t mantissa, long long exponent) {
    const std::int64_t value = storedDecimal(DecimalForm{negative, mantissa, exponent});
    return value == outOfInt32 ? std::numeric_limits<std::int32_t>::min() : static_cast<std::int32_t>(value);
}

std::int32_t toInt32(const ExtendedReal& value) {
    constexpr std::int32_t outOfRange = std::numeric_limits<std::int32_t>::min();
    const std::optional<std::int64_t> whole = value.nearestInteger();
    if (!whole || *whole < outOfRange || *whole > std::numeric_limits<std::int32_t>::max()) return outOfRange;
    return static_cast<std::int32_t>(*whole);
}

}  // namespace kelvodrum
