#pragma once

#include <compare>
#include <cstdint>
#include <optional>

namespace kelvodrum {

// A real number with a 64-bit significand, the precision of the x87 extended
// format, computed with integer arithmetic alone so that every machine gives
// the same bits whatever its floating-point hardware, mode or compiler flags.
//
// The value is (-1)^negative x significand x 2^exponent, the significand
// normalised to its top bit (or 0 for zero). Every arithmetic operation rounds
// its exact result once to 64 significant bits, to nearest with ties to even,
// as the x87 unit does with full precision and nearest rounding.
//
// The exponent is a 32-bit integer, far wider than the x87 one, so there is no
// overflow, underflow, infinity or NaN: the values this program computes stay
// within a few million binary places of 1.
class ExtendedReal {
public:
    constexpr ExtendedReal() = default;  // +0
    explicit ExtendedReal(std::int64_t value);

    // The exact value of a finite double.
    static ExtendedReal fromDouble(double value);

    friend ExtendedReal operator+(const ExtendedReal& a, const ExtendedReal& b);
    friend ExtendedReal operator-(const ExtendedReal& a, const ExtendedReal& b) { return a + -b; }
    friend ExtendedReal operator*(const ExtendedReal& a, const ExtendedReal& b);
    // b must not be zero.
    friend ExtendedReal operator/(const ExtendedReal& a, const ExtendedReal& b);
    ExtendedReal operator-() const;

    // -0 and +0 are equal, as in IEEE arithmetic.
    friend std::weak_ordering operator<=>(const ExtendedReal& a, const ExtendedReal& b);
    friend bool operator==(const ExtendedReal& a, const ExtendedReal& b) { return (a <=> b) == 0; }

    // Rounded to nearest (ties to even) in the IEEE single and double formats;
    // beyond their range an infinity, below it a subnormal or zero.
    float toFloat() const;
    double toDouble() const;

    // The nearest integer, halves to the even one; nothing when it lies
    // outside the signed 64-bit range.
    std::optional<std::int64_t> nearestInteger() const;

    bool isZero() const { return significand_ == 0; }
    bool negative() const { return negative_; }
    std::uint64_t significand() const { return significand_; }
    std::int32_t exponent() const { return exponent_; }

private:
    ExtendedReal(bool negative, std::uint64_t significand, std::int32_t exponent)
        : significand_(significand), exponent_(exponent), negative_(negative) {}
    // (high x 2^64 + low) x 2^exponent rounded to 64 significant bits; the
    // magnitude is not zero.
    static ExtendedReal rounded(bool negative, std::uint64_t high, std::uint64_t low, std::int64_t exponent);
    // The bits of the value in the IEEE binary format with that many fraction
    // and exponent bits.
    std::uint64_t ieeeBits(int fractionBits, int exponentBits) const;

    std::uint64_t significand_ = 0;
    std::int32_t exponent_ = 0;
    bool negative_ = false;
};

}  // namespace kelvodrum
