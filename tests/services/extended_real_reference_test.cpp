// ExtendedReal against independent references, bit for bit: MPFR on every
// machine, and the x87 unit itself where there is one. Random operands by the
// million, and targeted ones in the manner of TestFloat: significands with
// long runs of ones and zeros or single bits, every exponent difference from
// 0 to 70 (which puts the smaller operand's bits on, and one unit either side
// of, the halfway point of the larger one's last place), results at both ends
// of the exponent range, and infinities, NaN and signed zeros.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "services/extended_real.h"
#include "services/reference_numbers.h"

namespace kelvodrum {
namespace {

using testing::comparisonRounds;

constexpr std::uint64_t topBit = std::uint64_t{1} << 63;
// The exponents of a normalised significand at the ends of the x87 range:
// the largest finite value, the smallest normal one and the smallest
// subnormal one.
constexpr int largestExponent = 16384 - 64;
constexpr int smallestNormalExponent = -16382 - 63;
constexpr int smallestSubnormalExponent = smallestNormalExponent - 63;

// significand x 2^exponent, built exactly: the significand in two exact
// steps, then powers of two that a double holds. A subnormal value must have
// no bits below the smallest subnormal.
ExtendedReal exactly(bool negative, std::uint64_t significand, int exponent) {
    ExtendedReal x = ExtendedReal(static_cast<std::int64_t>(significand >> 1)) * ExtendedReal(2) +
                     ExtendedReal(static_cast<std::int64_t>(significand & 1));
    const auto powerOfTwo = [](int n) { return ExtendedReal::fromDouble(std::ldexp(1.0, n)); };
    for (; exponent > 1000; exponent -= 1000) x = x * powerOfTwo(1000);
    for (; exponent < -1000; exponent += 1000) x = x * powerOfTwo(-1000);
    x = x * powerOfTwo(exponent);
    return negative ? -x : x;
}

std::string describe(const ExtendedReal& x) {
    if (x.isNaN()) return "NaN";
    std::ostringstream text;
    text << (x.negative() ? "-" : "+");
    if (x.isInfinite()) {
        text << "inf";
    } else {
        text << "0x" << std::hex << x.significand() << std::dec << "p" << x.exponent();
    }
    return text.str();
}

// The four operations and the ordering of a and b, each against the reference.
template <typename Number>
::testing::AssertionResult agree(const ExtendedReal& a, const ExtendedReal& b) {
    const Number x(a);
    const Number y(b);
    const struct {
        const char* operation;
        ExtendedReal ours;
        Number reference;
    } results[] = {{"+", a + b, x + y}, {"-", a - b, x - y}, {"*", a * b, x * y}, {"/", a / b, x / y}};
    for (const auto& result : results) {
        if (!result.reference.sameBitsAs(result.ours)) {
            return ::testing::AssertionFailure()
                   << describe(a) << " " << result.operation << " " << describe(b) << ": ours "
                   << describe(result.ours) << ", " << Number::name << " " << result.reference.text();
        }
    }
    const std::partial_ordering order = a <=> b;
    const bool sameOrder = x < y    ? order < 0
                           : x > y  ? order > 0
                           : x == y ? order == 0
                                    : order == std::partial_ordering::unordered;
    if (!sameOrder) return ::testing::AssertionFailure() << describe(a) << " <=> " << describe(b);
    return ::testing::AssertionSuccess();
}

// Random operands that hit the rounding cases often: besides random
// significands, ones whose low bits are all zeros or all ones and sparse
// ones (a few bits set or clear); signs and exponents spread so that
// operands lie both side by side and further apart than 64 places.
class OperandSource {
public:
    explicit OperandSource(std::uint64_t seed) : engine_(seed) {}

    // An exponent of the significand's last bit from base - spread to
    // base + spread.
    ExtendedReal next(int base, int spread) {
        std::uint64_t significand = engine_();
        const std::uint64_t lowBits = (std::uint64_t{1} << (engine_() % 64)) - 1;
        const auto sparseBits = [&] {
            std::uint64_t bits = 0;
            for (int i = 0; i < 2; ++i) bits |= (engine_() & 1) << (engine_() % 64);
            return bits;
        };
        switch (engine_() % 5) {
            case 0:
                significand &= ~lowBits;
                break;
            case 1:
                significand |= lowBits;
                break;
            case 2:
                significand = sparseBits();
                break;
            case 3:
                significand = ~sparseBits();
                break;
            default:
                break;
        }
        significand |= topBit;
        const int exponent =
            base + static_cast<int>(engine_() % static_cast<std::uint64_t>(2 * spread + 1)) - spread;
        return exactly((engine_() & 1) != 0, significand, exponent);
    }

    std::uint64_t bits() { return engine_(); }

private:
    std::mt19937_64 engine_;
};

// Significands in the manner of TestFloat's: a run of ones at the bottom or
// from the top, a single bit below the top, and every bit but one.
std::vector<std::uint64_t> significandPatterns() {
    std::vector<std::uint64_t> patterns;
    for (int i = 0; i < 64; ++i) {
        const std::uint64_t lowOnes = (std::uint64_t{1} << i) - 1;
        const std::uint64_t bit = std::uint64_t{1} << i;
        patterns.push_back(topBit | lowOnes);
        patterns.push_back(~lowOnes);
        patterns.push_back(topBit | bit);
        patterns.push_back(topBit | ~bit);
    }
    std::sort(patterns.begin(), patterns.end());
    patterns.erase(std::unique(patterns.begin(), patterns.end()), patterns.end());
    return patterns;
}

// Partners per pattern in the targeted tests: fewer in an unoptimised
// (sanitizer) build.
#ifdef __OPTIMIZE__
constexpr std::size_t partnersPerPattern = 8;
#else
constexpr std::size_t partnersPerPattern = 2;
#endif

// The partner patterns of pattern i: spread over the whole table, different
// for every `shift`.
template <typename Check>
void forPatternPairs(int shift, Check check) {
    static const std::vector<std::uint64_t> patterns = significandPatterns();
    const std::size_t count = patterns.size();
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t k = 0; k < partnersPerPattern; ++k) {
            const std::size_t j = (i * 31 + k * 37 + static_cast<std::size_t>(shift) * 7) % count;
            check(patterns[i], patterns[j], (k & 1) != 0);
        }
    }
}

template <typename Number>
class ExtendedRealAgainst : public ::testing::Test {};
TYPED_TEST_SUITE(ExtendedRealAgainst, testing::ReferenceNumbers, testing::ReferenceName);

TYPED_TEST(ExtendedRealAgainst, RandomOperands) {
    OperandSource source(20261122);
    for (int i = 0; i < comparisonRounds; ++i) {
        const ExtendedReal a = source.next(-63, 70);
        const ExtendedReal b = source.next(-63, 70);
        ASSERT_TRUE(agree<TypeParam>(a, b));
    }
}

TYPED_TEST(ExtendedRealAgainst, RandomOperandsAtTheEndsOfTheRange) {
    // Operands halfway to either end, so that products and quotients reach
    // past it, and operands at either end, so that sums do.
    OperandSource source(16445);
    for (int i = 0; i < comparisonRounds / 8; ++i) {
        const int half = (i & 1) != 0 ? largestExponent / 2 + 32 : smallestNormalExponent / 2 - 32;
        ASSERT_TRUE(agree<TypeParam>(source.next(half, 40), source.next(half, 40)));
        ASSERT_TRUE(agree<TypeParam>(source.next(-63, 40), source.next(2 * half + 63, 40)));
        ASSERT_TRUE(
            agree<TypeParam>(source.next(largestExponent - 2, 2), source.next(largestExponent - 2, 66)));
        ASSERT_TRUE(agree<TypeParam>(source.next(smallestNormalExponent + 1, 2),
                                     source.next(smallestNormalExponent + 1, 66)));
    }
}

TYPED_TEST(ExtendedRealAgainst, PatternsAtEveryExponentDifference) {
    for (int distance = 0; distance <= 70; ++distance) {
        forPatternPairs(distance, [&](std::uint64_t p, std::uint64_t q, bool negative) {
            const ExtendedReal a = exactly(false, p, -63);
            const ExtendedReal b = exactly(negative, q, -63 - distance);
            ASSERT_TRUE(agree<TypeParam>(a, b));
            ASSERT_TRUE(agree<TypeParam>(b, a));
        });
    }
}

TYPED_TEST(ExtendedRealAgainst, PatternsWithResultsAtTheEndsOfTheRange) {
    // Products and quotients whose exponent lies from 3 places below the
    // largest one to 3 past it, and from 3 places above the smallest normal
    // one through the subnormals to 3 places below them, where everything
    // rounds to zero; sums of operands at either end.
    std::vector<int> targets;
    for (int t = largestExponent - 3; t <= largestExponent + 3; ++t) targets.push_back(t);
    for (int t = smallestNormalExponent + 3; t >= smallestSubnormalExponent - 3; t -= 3) targets.push_back(t);
    for (int target : targets) {
        forPatternPairs(target, [&](std::uint64_t p, std::uint64_t q, bool negative) {
            // A 64-bit significand times another has its top bit 126 or 127 places up.
            const int productHalf = (target - 63) / 2;
            ASSERT_TRUE(agree<TypeParam>(exactly(false, p, productHalf),
                                         exactly(negative, q, target - 63 - productHalf)));
            const int quotientHalf = target / 2;
            ASSERT_TRUE(agree<TypeParam>(exactly(false, p, quotientHalf),
                                         exactly(negative, q, quotientHalf - target)));
        });
    }
    for (int distance : {0, 1, 63, 64, 65}) {
        forPatternPairs(distance, [&](std::uint64_t p, std::uint64_t q, bool negative) {
            ASSERT_TRUE(agree<TypeParam>(exactly(false, p, largestExponent),
                                         exactly(negative, q, largestExponent - distance)));
            // Bits below the smallest subnormal are cleared from the smaller operand.
            const int small = smallestNormalExponent - distance;
            const std::uint64_t below =
                distance >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << distance) - 1;
            ASSERT_TRUE(agree<TypeParam>(exactly(false, p, smallestNormalExponent),
                                         exactly(negative, (q & ~below) | topBit, small)));
        });
    }
}

TYPED_TEST(ExtendedRealAgainst, InfinitiesNanAndSignedZeros) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<ExtendedReal> specials = {
        ExtendedReal::fromDouble(0.0),
        ExtendedReal::fromDouble(-0.0),
        ExtendedReal::fromDouble(infinity),
        ExtendedReal::fromDouble(-infinity),
        ExtendedReal::fromDouble(nan),
        ExtendedReal(1),
        ExtendedReal(-3),
        exactly(false, ~std::uint64_t{0}, largestExponent),
        exactly(true, topBit, smallestSubnormalExponent),
        exactly(false, topBit | (topBit >> 1), smallestNormalExponent - 1),  // a subnormal
    };
    for (const ExtendedReal& a : specials) {
        for (const ExtendedReal& b : specials) EXPECT_TRUE(agree<TypeParam>(a, b));
    }
}

TYPED_TEST(ExtendedRealAgainst, ConversionsRoundAlike) {
    OperandSource source(769943292);
    for (int i = 0; i < comparisonRounds; ++i) {
        // Exponents around the integers, where rounding to a whole number
        // acts, and at both ends of the double and float ranges.
        const int base = (i % 4 == 0)   ? -1074 - 63
                         : (i % 4 == 1) ? 1024 - 64
                         : (i % 4 == 2) ? -149 - 63
                                        : -63;
        const ExtendedReal x = source.next(base, 40);
        const TypeParam reference(x);
        ASSERT_EQ(x.toDouble(), reference.toDouble()) << describe(x);
        ASSERT_EQ(std::signbit(x.toDouble()), std::signbit(reference.toDouble())) << describe(x);
        ASSERT_EQ(x.toFloat(), reference.toFloat()) << describe(x);
        ASSERT_EQ(x.nearestInteger(), reference.nearestInteger()) << describe(x);

        const auto integer = static_cast<std::int64_t>(source.bits()) >> (source.bits() % 64);
        ASSERT_TRUE(TypeParam::fromInteger(integer).sameBitsAs(ExtendedReal(integer))) << integer;
        const double wide = std::bit_cast<double>(source.bits());
        ASSERT_TRUE(TypeParam::fromDouble(wide).sameBitsAs(ExtendedReal::fromDouble(wide))) << wide;
    }
}

}  // namespace
}  // namespace kelvodrum
