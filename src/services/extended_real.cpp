#include "services/extended_real.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace kelvodrum {

namespace {

// An unsigned 128-bit integer in two 64-bit halves. Plain 64-bit arithmetic
// keeps the code the same on 32-bit machines, whose compilers offer no
// 128-bit integer type.
struct Wide {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

constexpr std::uint64_t topBit = std::uint64_t{1} << 63;

// The x87 extended format's range as exponents of a normalised significand:
// the largest finite value is (2^64 - 1) x 2^16320, just below 2^16384, and
// the last bit of every value, subnormal ones included, weighs at least
// 2^-16445 (the smallest normal value 2^-16382 has the significand's top bit
// at that weight's 63rd place).
constexpr std::int64_t largestExponent = 16384 - 64;
constexpr std::int64_t smallestStepExponent = -16382 - 63;

bool allZero(Wide w) { return (w.high | w.low) == 0; }

Wide add(Wide a, Wide b) {
    const Wide sum{a.high + b.high, a.low + b.low};
    return sum.low < a.low ? Wide{sum.high + 1, sum.low} : sum;
}

// a - b for a >= b.
Wide subtract(Wide a, Wide b) {
    const Wide difference{a.high - b.high, a.low - b.low};
    return a.low < b.low ? Wide{difference.high - 1, difference.low} : difference;
}

// 0 <= n < 128.
Wide shiftLeft(Wide w, int n) {
    if (n == 0) return w;
    if (n >= 64) return {w.low << (n - 64), 0};
    return {(w.high << n) | (w.low >> (64 - n)), w.low << n};
}

// 0 <= n <= 128.
Wide shiftRight(Wide w, int n) {
    if (n == 0) return w;
    if (n >= 128) return {};
    if (n >= 64) return {0, w.high >> (n - 64)};
    return {w.high >> n, (w.low >> n) | (w.high << (64 - n))};
}

bool bitAt(Wide w, int n) { return ((n >= 64 ? w.high >> (n - 64) : w.low >> n) & 1) != 0; }

// Whether any of the lowest n bits is set, 0 <= n <= 128.
bool anyBitBelow(Wide w, int n) {
    if (n == 0) return false;
    if (n >= 128) return !allZero(w);
    if (n > 64) return w.low != 0 || (w.high << (128 - n)) != 0;
    return n == 64 ? w.low != 0 : (w.low << (64 - n)) != 0;
}

int bitLength(Wide w) { return w.high != 0 ? 128 - std::countl_zero(w.high) : 64 - std::countl_zero(w.low); }

Wide multiply(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t lowHalf = 0xFFFFFFFFu;
    const std::uint64_t lowLow = (a & lowHalf) * (b & lowHalf);
    const std::uint64_t lowHigh = (a & lowHalf) * (b >> 32);
    const std::uint64_t highLow = (a >> 32) * (b & lowHalf);
    const std::uint64_t highHigh = (a >> 32) * (b >> 32);
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & lowHalf) + (highLow & lowHalf);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & lowHalf)};
}

// numerator x 2^64 / divisor for numerator < divisor, the divisor's top bit
// set: the 64-bit quotient and the remainder. Schoolbook division in 32-bit
// digits: each quotient digit is estimated with one 64-bit integer division by
// the divisor's upper half and corrected at most twice (Knuth's algorithm D,
// in the form of Hacker's Delight's divlu).
struct QuotientAndRemainder {
    std::uint64_t quotient;
    std::uint64_t remainder;
};

QuotientAndRemainder divideShifted(std::uint64_t numerator, std::uint64_t divisor) {
    constexpr std::uint64_t digitBase = std::uint64_t{1} << 32;
    const std::uint64_t divisorHigh = divisor >> 32;
    const std::uint64_t divisorLow = divisor & (digitBase - 1);
    // One quotient digit of upper x 2^32 / divisor, where upper < divisor, and
    // what remains of it.
    const auto digit = [&](std::uint64_t upper) {
        std::uint64_t estimate = upper / divisorHigh;
        std::uint64_t estimateRemainder = upper - estimate * divisorHigh;
        while (estimate >= digitBase || estimate * divisorLow > (estimateRemainder << 32)) {
            --estimate;
            estimateRemainder += divisorHigh;
            if (estimateRemainder >= digitBase) break;
        }
        // Exact modulo 2^64, and the true remainder is below the divisor.
        return QuotientAndRemainder{estimate, (upper << 32) - estimate * divisor};
    };
    const QuotientAndRemainder first = digit(numerator);
    const QuotientAndRemainder second = digit(first.remainder);
    return {(first.quotient << 32) | second.quotient, second.remainder};
}

// w / 2^n rounded to nearest, ties to even; n >= 0, and beyond 128 the
// result is 0.
Wide roundedShift(Wide w, std::int64_t n) {
    if (n == 0) return w;
    if (n > 128) return {};
    const int shift = static_cast<int>(n);
    const Wide kept = shiftRight(w, shift);
    const bool halfBit = bitAt(w, shift - 1);
    const bool aboveHalf = anyBitBelow(w, shift - 1);
    return halfBit && (aboveHalf || (kept.low & 1) != 0) ? add(kept, {0, 1}) : kept;
}

}  // namespace

ExtendedReal::ExtendedReal(std::int64_t value) : negative_(value < 0) {
    const std::uint64_t magnitude =
        negative_ ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if (magnitude == 0) return;
    const int zeros = std::countl_zero(magnitude);
    significand_ = magnitude << zeros;
    exponent_ = -zeros;
}

ExtendedReal ExtendedReal::infinity(bool negative) {
    ExtendedReal x(negative, topBit, 0);
    x.kind_ = Kind::infinite;
    return x;
}

ExtendedReal ExtendedReal::notANumber() {
    // The x87 unit's default NaN, the "real indefinite".
    ExtendedReal x(true, topBit | (topBit >> 1), 0);
    x.kind_ = Kind::notANumber;
    return x;
}

ExtendedReal ExtendedReal::fromDouble(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t magnitude = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) return magnitude == 0 ? infinity(negative) : notANumber();
    int exponent = -1074;  // a subnormal's
    if (biased != 0) {
        magnitude |= std::uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    if (magnitude == 0) return ExtendedReal(negative, 0, 0);
    const int zeros = std::countl_zero(magnitude);
    return ExtendedReal(negative, magnitude << zeros, exponent - zeros);
}

ExtendedReal ExtendedReal::rounded(bool negative, std::uint64_t high, std::uint64_t low,
                                   std::int64_t exponent) {
    const Wide magnitude{high, low};
    const int length = bitLength(magnitude);
    // The bits below the 64th from the top go, and so do those that weigh
    // less than a subnormal's last bit.
    const std::int64_t shift = std::max<std::int64_t>(length - 64, smallestStepExponent - exponent);
    Wide kept = magnitude;
    std::int64_t keptExponent = exponent;
    if (shift > 0) {
        kept = roundedShift(magnitude, shift);
        keptExponent += shift;
        // Below half the smallest subnormal: a zero of the result's sign.
        if (allZero(kept)) return ExtendedReal(negative, 0, 0);
    }
    // Normalised: rounding up may have carried into a 65th bit, and a
    // subnormal has fewer than 64.
    const int keptLength = bitLength(kept);
    if (keptLength > 64) {
        kept = shiftRight(kept, 1);  // a power of two: nothing is lost
        ++keptExponent;
    } else {
        kept = shiftLeft(kept, 64 - keptLength);
        keptExponent -= 64 - keptLength;
    }
    if (keptExponent > largestExponent) return infinity(negative);
    return ExtendedReal(negative, kept.low, static_cast<std::int32_t>(keptExponent));
}

ExtendedReal operator+(const ExtendedReal& a, const ExtendedReal& b) {
    if (a.isNaN() || b.isNaN()) return ExtendedReal::notANumber();
    if (a.isInfinite() || b.isInfinite()) {
        if (a.isInfinite() && b.isInfinite() && a.negative_ != b.negative_) return ExtendedReal::notANumber();
        return a.isInfinite() ? a : b;
    }
    if (a.isZero()) return b.isZero() ? ExtendedReal(a.negative_ && b.negative_, 0, 0) : b;
    if (b.isZero()) return a;

    const bool aIsLarger =
        a.exponent_ != b.exponent_ ? a.exponent_ > b.exponent_ : a.significand_ >= b.significand_;
    const ExtendedReal& large = aIsLarger ? a : b;
    const ExtendedReal& small = aIsLarger ? b : a;
    const std::int64_t distance = static_cast<std::int64_t>(large.exponent_) - small.exponent_;

    // The larger operand sits 63 bits up so that the smaller one keeps its
    // bits exactly while it overlaps. One that lies further down is cut, and
    // whatever it loses is kept as one set bit at the very bottom: below every
    // rounding position, it still tells "beyond the halfway point" from "on it".
    const Wide largePart = shiftLeft({0, large.significand_}, 63);
    Wide smallPart;
    if (distance <= 63) {
        smallPart = shiftLeft({0, small.significand_}, static_cast<int>(63 - distance));
    } else {
        const std::int64_t shift = distance - 63;
        const bool lost = shift >= 64 || (small.significand_ << (64 - shift)) != 0;
        smallPart.low = (shift >= 64 ? 0 : small.significand_ >> shift) | (lost ? 1 : 0);
    }

    const bool sameSign = a.negative_ == b.negative_;
    const Wide magnitude = sameSign ? add(largePart, smallPart) : subtract(largePart, smallPart);
    // An exact cancellation gives +0, as with rounding to nearest.
    if (allZero(magnitude)) return ExtendedReal();
    return ExtendedReal::rounded(large.negative_, magnitude.high, magnitude.low,
                                 static_cast<std::int64_t>(large.exponent_) - 63);
}

ExtendedReal operator*(const ExtendedReal& a, const ExtendedReal& b) {
    const bool negative = a.negative_ != b.negative_;
    if (a.isNaN() || b.isNaN()) return ExtendedReal::notANumber();
    if (a.isInfinite() || b.isInfinite()) {
        return a.isZero() || b.isZero() ? ExtendedReal::notANumber() : ExtendedReal::infinity(negative);
    }
    if (a.isZero() || b.isZero()) return ExtendedReal(negative, 0, 0);
    const Wide product = multiply(a.significand_, b.significand_);
    return ExtendedReal::rounded(negative, product.high, product.low,
                                 static_cast<std::int64_t>(a.exponent_) + b.exponent_);
}

ExtendedReal operator/(const ExtendedReal& a, const ExtendedReal& b) {
    const bool negative = a.negative_ != b.negative_;
    if (a.isNaN() || b.isNaN()) return ExtendedReal::notANumber();
    if (a.isInfinite()) return b.isInfinite() ? ExtendedReal::notANumber() : ExtendedReal::infinity(negative);
    if (b.isInfinite()) return ExtendedReal(negative, 0, 0);
    if (b.isZero()) return a.isZero() ? ExtendedReal::notANumber() : ExtendedReal::infinity(negative);
    if (a.isZero()) return ExtendedReal(negative, 0, 0);

    // Both significands are normalised, so their quotient lies between 1/2
    // and 2: an integer part of 0 or 1, then 64 fraction bits from one wide
    // division, then two bits that tell where the remainder lies against half
    // the divisor (its half bit and whether anything lies beyond).
    const std::uint64_t divisor = b.significand_;
    const std::uint64_t integerPart = a.significand_ >= divisor ? 1 : 0;
    const QuotientAndRemainder fraction = divideShifted(a.significand_ - integerPart * divisor, divisor);
    const std::uint64_t remainder = fraction.remainder;
    const bool atLeastHalf = remainder >= divisor - remainder;
    const bool beyondHalf = atLeastHalf ? remainder != divisor - remainder : remainder != 0;
    const Wide quotient = shiftLeft({integerPart, fraction.quotient}, 2);
    return ExtendedReal::rounded(negative, quotient.high,
                                 quotient.low | (atLeastHalf ? 2 : 0) | (beyondHalf ? 1 : 0),
                                 static_cast<std::int64_t>(a.exponent_) - b.exponent_ - 64 - 2);
}

ExtendedReal ExtendedReal::operator-() const {
    ExtendedReal negated = *this;
    negated.negative_ = !negative_;
    return negated;
}

std::partial_ordering operator<=>(const ExtendedReal& a, const ExtendedReal& b) {
    if (a.isNaN() || b.isNaN()) return std::partial_ordering::unordered;
    const auto signOf = [](const ExtendedReal& x) { return x.isZero() ? 0 : x.negative_ ? -1 : 1; };
    const int aSign = signOf(a);
    const int bSign = signOf(b);
    if (aSign != bSign) return aSign <=> bSign;
    if (aSign == 0) return std::partial_ordering::equivalent;
    std::partial_ordering magnitude = a.isInfinite() <=> b.isInfinite();
    if (magnitude == 0 && !a.isInfinite()) {
        magnitude =
            a.exponent_ != b.exponent_ ? a.exponent_ <=> b.exponent_ : a.significand_ <=> b.significand_;
    }
    return aSign > 0 ? magnitude : 0 <=> magnitude;
}

std::uint64_t ExtendedReal::ieeeBits(int fractionBits, int exponentBits) const {
    const std::uint64_t signBit = static_cast<std::uint64_t>(negative_) << (exponentBits + fractionBits);
    if (isZero()) return signBit;

    const int precision = fractionBits + 1;
    const std::int64_t maxBiased = (std::int64_t{1} << exponentBits) - 1;
    const std::uint64_t infinityBits = signBit | (static_cast<std::uint64_t>(maxBiased) << fractionBits);
    if (isInfinite()) return infinityBits;
    if (isNaN()) return infinityBits | (std::uint64_t{1} << (fractionBits - 1));  // a quiet NaN
    // The value lies in [2^(exponent + 63), 2^(exponent + 64)).
    std::int64_t biased = static_cast<std::int64_t>(exponent_) + 63 + (maxBiased >> 1);
    std::int64_t shift = 64 - precision;
    if (biased < 1) {
        // A subnormal keeps fewer bits, the more the further down it lies.
        shift += 1 - biased;
        biased = 0;
    }
    std::uint64_t kept = roundedShift({0, significand_}, shift).low;
    if (biased == 0) {
        // Rounding up to the smallest normal number carries into the exponent field by itself.
        return signBit | kept;
    }
    if ((kept >> precision) != 0) {
        kept >>= 1;
        ++biased;
    }
    if (biased >= maxBiased) return infinityBits;
    const std::uint64_t fractionMask = (std::uint64_t{1} << fractionBits) - 1;
    return signBit | (static_cast<std::uint64_t>(biased) << fractionBits) | (kept & fractionMask);
}

float ExtendedReal::toFloat() const {
    return std::bit_cast<float>(static_cast<std::uint32_t>(ieeeBits(23, 8)));
}

double ExtendedReal::toDouble() const { return std::bit_cast<double>(ieeeBits(52, 11)); }

std::optional<std::int64_t> ExtendedReal::nearestInteger() const {
    if (kind_ != Kind::finite) return std::nullopt;
    if (isZero()) return 0;
    // From 2^64 on the value is beyond the range whatever its sign.
    if (exponent_ > 0) return std::nullopt;
    const std::uint64_t magnitude =
        roundedShift({0, significand_}, -static_cast<std::int64_t>(exponent_)).low;
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (magnitude > largest + (negative_ ? 1 : 0)) return std::nullopt;
    // Negated in unsigned arithmetic, so that -2^63 needs no special case.
    const std::uint64_t bits = negative_ ? std::uint64_t{0} - magnitude : magnitude;
    return static_cast<std::int64_t>(bits);
}

}  // namespace kelvodrum
