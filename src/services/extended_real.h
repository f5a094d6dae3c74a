#pragma once

#include <compare>
#include <cstdint>
#include <optional>

namespace kelvodrum {

// A number in the x87 extended format (a 64-bit significand), computed with
// integer arithmetic alone so that every machine gives the same bits whatever
// its floating-point hardware, mode or compiler flags.
//
// A finite value is (-1)^negative x significand x 2^exponent, the significand
// normalised to its top bit (or 0 for zero). Every arithmetic operation rounds
// its exact result once, to nearest with ties to even, into the x87 format's
// range, as the x87 unit does with full precision, nearest rounding and its
// exceptions masked: normal values from 2^-16382 to just below 2^16384, and
// below them subnormal ones, whose last bit weighs 2^-16445 (here a subnormal
// keeps its significand normalised; only its bits below that weight are zero).
// A result beyond the range is an infinity, one that rounds below the smallest
// subnormal a zero of its sign. A non-zero number divided by zero is an
// infinity; 0 / 0, infinity - infinity, 0 x infinity and infinity / infinity
// are NaN, and so is anything computed from a NaN.
class ExtendedReal {
public:
    constexpr ExtendedReal() = default;  // +0
    explicit ExtendedReal(std::int64_t value);

    // The exact value of a double: infinities and NaN included.
    static ExtendedReal fromDouble(double value);

    friend ExtendedReal operator+(const ExtendedReal& a, const ExtendedReal& b);
    friend ExtendedReal operator-(const ExtendedReal& a, const ExtendedReal& b) { return a + -b; }
    friend ExtendedReal operator*(const ExtendedReal& a, const ExtendedReal& b);
    friend ExtendedReal operator/(const ExtendedReal& a, const ExtendedReal& b);
    ExtendedReal operator-() const;

    // -0 and +0 are equal, as in IEEE arithmetic; a NaN is unordered, even
    // with itself.
    friend std::partial_ordering operator<=>(const ExtendedReal& a, const ExtendedReal& b);
    friend bool operator==(const ExtendedReal& a, const ExtendedReal& b) { return (a <=> b) == 0; }

    // Rounded to nearest (ties to even) in the IEEE single and double formats;
    // beyond their range an infinity, below it a subnormal or zero.
    float toFloat() const;
    double toDouble() const;

    // The nearest integer, halves to the even one; nothing when it lies
    // outside the signed 64-bit range or the value is not finite.
    std::optional<std::int64_t> nearestInteger() const;

    bool isZero() const { return kind_ == Kind::finite && significand_ == 0; }
    bool isInfinite() const { return kind_ == Kind::infinite; }
    bool isNaN() const { return kind_ == Kind::notANumber; }
    bool negative() const { return negative_; }
    // The parts of a finite value.
    std::uint64_t significand() const { return significand_; }
    std::int32_t exponent() const { return exponent_; }

private:
    enum class Kind : std::uint8_t { finite, infinite, notANumber };

    ExtendedReal(bool negative, std::uint64_t significand, std::int32_t exponent)
        : significand_(significand), exponent_(exponent), negative_(negative) {}
    static ExtendedReal infinity(bool negative);
    static ExtendedReal notANumber();
    // (high x 2^64 + low) x 2^exponent rounded into the format; the
    // magnitude is not zero.
    static ExtendedReal rounded(bool negative, std::uint64_t high, std::uint64_t low, std::int64_t exponent);
    // The bits of the value in the IEEE binary format with that many fraction
    // and exponent bits.
    std::uint64_t ieeeBits(int fractionBits, int exponentBits) const;

    std::uint64_t significand_ = 0;
    std::int32_t exponent_ = 0;
    bool negative_ = false;
    Kind kind_ = Kind::finite;
};

}  // namespace kelvodrum
