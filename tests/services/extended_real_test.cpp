#include "services/extended_real.h"

#include <gtest/gtest.h>

#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>

namespace kelvodrum {
namespace {

struct Parts {
    bool negative;
    std::uint64_t significand;
    std::int32_t exponent;
};

void expectParts(const ExtendedReal& x, const Parts& expected) {
    EXPECT_EQ(x.negative(), expected.negative);
    EXPECT_EQ(x.significand(), expected.significand);
    EXPECT_EQ(x.exponent(), expected.exponent);
}

// 2^n anywhere in the format's range, in exact steps.
ExtendedReal powerOfTwo(int n) {
    const auto step = [](int k) { return ExtendedReal::fromDouble(std::ldexp(1.0, k)); };
    ExtendedReal x(1);
    for (; n > 1000; n -= 1000) x = x * step(1000);
    for (; n < -1000; n += 1000) x = x * step(-1000);
    return x * step(n);
}
ExtendedReal integer(std::int64_t value) { return ExtendedReal(value); }

constexpr std::uint64_t top = std::uint64_t{1} << 63;

TEST(ExtendedRealTest, IntegersAndDoublesConvertExactly) {
    expectParts(integer(0), {false, 0, 0});
    expectParts(integer(1), {false, top, -63});
    expectParts(integer(-6), {true, 0xC000000000000000u, -61});
    expectParts(integer(std::numeric_limits<std::int64_t>::min()), {true, top, 0});
    expectParts(integer(std::numeric_limits<std::int64_t>::max()), {false, ~std::uint64_t{0} << 1, -1});
    expectParts(ExtendedReal::fromDouble(0.1), {false, 0xCCCCCCCCCCCCD000u, -67});
    expectParts(ExtendedReal::fromDouble(-0.0), {true, 0, 0});
    // The smallest subnormal double.
    expectParts(ExtendedReal::fromDouble(std::numeric_limits<double>::denorm_min()),
                {false, top, -1074 - 63});
}

TEST(ExtendedRealTest, QuotientsRoundToNearest) {
    expectParts(integer(1) / integer(3), {false, 0xAAAAAAAAAAAAAAABu, -65});
    expectParts(integer(2) / integer(3), {false, 0xAAAAAAAAAAAAAAABu, -64});
    expectParts(integer(1) / integer(10), {false, 0xCCCCCCCCCCCCCCCDu, -67});
    expectParts(integer(-7) / integer(7), {true, top, -63});
    expectParts(integer(0) / integer(-5), {true, 0, 0});
    // The last millisecond of the day: 86399999 / 1000 lies just below
    // 86400 - 2^-10 and keeps 64 bits of it.
    expectParts(integer(86399999) / integer(1000), {false, 0xA8BFFFDF3B645A1Du, -47});
}

TEST(ExtendedRealTest, HalfwayResultsGoToTheEvenSignificand) {
    const ExtendedReal twoTo64 = powerOfTwo(64);
    // 2^64 + 1 lies halfway between 2^64 and 2^64 + 2: the even one is 2^64.
    EXPECT_EQ(twoTo64 + integer(1), twoTo64);
    // 2^64 + 3 lies halfway between 2^64 + 2 and 2^64 + 4: 2^64 + 4 is even.
    EXPECT_EQ(twoTo64 + integer(3) - twoTo64, integer(4));
    // Just above the halfway point, by a bit 127 places below the top, it
    // goes up; the operands are 64 places apart, so that bit is cut off and
    // must still count.
    const ExtendedReal oneAndABit = integer(1) + powerOfTwo(-63);
    EXPECT_EQ(twoTo64 + oneAndABit - twoTo64, integer(2));
    // Subtracted, the same cut bit keeps 2^65 - 1 - 2^-62 below the halfway
    // point 2^65 - 1, so it goes down to 2^65 - 2 rather than to the even 2^65.
    const ExtendedReal twoTo65 = powerOfTwo(65);
    EXPECT_EQ(twoTo65 - (integer(1) + powerOfTwo(-62)), twoTo65 - integer(2));
    // Products: (2^32 + 1)^2 = 2^64 + 2^33 + 1 needs 65 bits; the last 1 is a
    // halfway bit and goes, to the even significand.
    const ExtendedReal factor = integer((std::int64_t{1} << 32) + 1);
    EXPECT_EQ(factor * factor - twoTo64, powerOfTwo(33));
    // A carry out of the top bit: (2^64 - 1) + 0.5 rounds up to 2^64.
    expectParts(integer(-1) + twoTo64 + ExtendedReal::fromDouble(0.5), {false, top, 1});
}

TEST(ExtendedRealTest, ExactCancellationGivesPositiveZero) {
    const ExtendedReal third = integer(1) / integer(3);
    expectParts(third - third, {false, 0, 0});
    expectParts(-third + third, {false, 0, 0});
    expectParts(-integer(0) + -integer(0), {true, 0, 0});
}

TEST(ExtendedRealTest, OrderingTreatsBothZerosAsEqual) {
    EXPECT_EQ(integer(0), -integer(0));
    EXPECT_LT(integer(-3), integer(-2));
    EXPECT_LT(integer(-1), integer(0));
    EXPECT_LT(integer(1) / integer(3), integer(1) / integer(2));
    EXPECT_GT(powerOfTwo(64), integer(std::numeric_limits<std::int64_t>::max()));
}

TEST(ExtendedRealTest, NarrowerFormatsRoundToNearestEven) {
    struct Case {
        ExtendedReal value;
        float single;
        double dual;
    };
    const float floatMax = std::numeric_limits<float>::max();
    const Case cases[] = {
        {integer(16777217), 16777216.0f, 16777217.0},  // a float tie goes to the even neighbour
        {integer(16777219), 16777220.0f, 16777219.0},
        {integer(86399999) / integer(1000), 86400.0f, 86399.999},
        {-(integer(1) / integer(3)), -1.0f / 3.0f, -1.0 / 3.0},
        // Above 1 + 2^-24 by 2^-60: one rounding goes up, where rounding to
        // double first would land on the tie and go down.
        {integer(1) + powerOfTwo(-24) + powerOfTwo(-60), 1.0f + 0x1p-23f, 1.0 + 0x1p-24},
        {powerOfTwo(128), INFINITY, 0x1p128},
        {ExtendedReal::fromDouble(floatMax) + powerOfTwo(103), INFINITY,
         static_cast<double>(floatMax) + 0x1p103},
        {powerOfTwo(-149), 0x1p-149f, 0x1p-149},  // the smallest subnormal float
        {powerOfTwo(-150), 0.0f, 0x1p-150},       // halfway to it: down to even 0
        {powerOfTwo(-150) + powerOfTwo(-170), 0x1p-149f, 0x1p-150 + 0x1p-170},
        {powerOfTwo(-1074) / integer(2), 0.0f, 0.0},
        {powerOfTwo(-1074) * integer(3) / integer(2), 0.0f, 0x1p-1073},  // 1.5 subnormal steps: up to 2
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.toFloat(), c.single) << c.dual;
        EXPECT_EQ(c.value.toDouble(), c.dual) << c.dual;
    }
    EXPECT_TRUE(std::signbit((-integer(0)).toDouble()));
}

TEST(ExtendedRealTest, NearestIntegerRoundsHalvesToEven) {
    struct Case {
        ExtendedReal value;
        std::optional<std::int64_t> nearest;
    };
    const ExtendedReal half = integer(1) / integer(2);
    const Case cases[] = {
        {integer(0), 0},
        {half, 0},
        {integer(1) + half, 2},
        {integer(2) + half, 2},
        {-half, 0},
        {integer(-1) - half, -2},
        {integer(1) / integer(3), 0},
        {integer(2) / integer(3), 1},
        {powerOfTwo(-100), 0},
        {integer(std::numeric_limits<std::int64_t>::min()), std::numeric_limits<std::int64_t>::min()},
        {integer(std::numeric_limits<std::int64_t>::max()), std::numeric_limits<std::int64_t>::max()},
        {powerOfTwo(63), std::nullopt},
        {integer(std::numeric_limits<std::int64_t>::max()) + half, std::nullopt},  // rounds to 2^63
        {-powerOfTwo(63) - integer(1), std::nullopt},
        {powerOfTwo(1000), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.nearestInteger(), c.nearest) << c.value.toDouble();
}

// The x87 extended format's range: the largest finite value is
// (2^64 - 1) x 2^16320, the smallest normal one 2^-16382, and subnormal ones
// go down in steps of 2^-16445.
const ExtendedReal largest = (powerOfTwo(16383) - powerOfTwo(16319)) * integer(2);
const ExtendedReal smallestSubnormal = powerOfTwo(-16445);

TEST(ExtendedRealTest, ResultsBeyondTheLargestValueAreInfinite) {
    expectParts(largest, {false, ~std::uint64_t{0}, 16320});
    // Once the exponent wrapped around here and gave a tiny number.
    EXPECT_TRUE((powerOfTwo(16383) + powerOfTwo(16383)).isInfinite());
    // Half the last place of the largest value is a tie, and its significand
    // is odd: it rounds up, beyond the range. A quarter rounds down.
    EXPECT_TRUE((largest + powerOfTwo(16319)).isInfinite());
    EXPECT_EQ(largest + powerOfTwo(16318), largest);
    const ExtendedReal negativeOverflow = -largest * integer(2);
    EXPECT_TRUE(negativeOverflow.isInfinite() && negativeOverflow.negative());
    EXPECT_TRUE((powerOfTwo(10000) * powerOfTwo(10000)).isInfinite());
    EXPECT_TRUE((powerOfTwo(16000) / powerOfTwo(-1000)).isInfinite());
    EXPECT_EQ(powerOfTwo(16000) * powerOfTwo(383), powerOfTwo(16383));
}

TEST(ExtendedRealTest, ResultsBelowTheSmallestNormalValueLoseBitsThenBecomeZero) {
    expectParts(powerOfTwo(-16382), {false, top, -16445});
    expectParts(powerOfTwo(-16382) / integer(2), {false, top, -16446});
    expectParts(smallestSubnormal, {false, top, -16508});
    // Half the smallest subnormal is a tie between it and the even zero;
    // three quarters of it round up to it. Zeros keep the sign.
    expectParts(smallestSubnormal / integer(2), {false, 0, 0});
    expectParts(-smallestSubnormal / integer(2), {true, 0, 0});
    EXPECT_EQ(smallestSubnormal * integer(3) / integer(4), smallestSubnormal);
    expectParts(powerOfTwo(-10000) * powerOfTwo(-10000), {false, 0, 0});
    // 2^-16383 keeps 63 bits: 2^-16446 beyond it is half a step, a tie that
    // goes to the even step; one and a half steps go up to two.
    const ExtendedReal subnormal = powerOfTwo(-16383);
    EXPECT_EQ(subnormal * (integer(1) + powerOfTwo(-63)), subnormal);
    EXPECT_EQ(subnormal * (integer(1) + integer(3) * powerOfTwo(-63)), subnormal + powerOfTwo(-16444));
    // A subnormal operand takes part with its exact value.
    EXPECT_EQ(smallestSubnormal * powerOfTwo(16000) * powerOfTwo(445), integer(1));
}

TEST(ExtendedRealTest, DivisionByZeroIsInfiniteAndUndefinedResultsAreNan) {
    const ExtendedReal infinity = ExtendedReal::fromDouble(std::numeric_limits<double>::infinity());
    const ExtendedReal zero = integer(0);
    struct Case {
        ExtendedReal value;
        bool infinite;
        bool negative;
    };
    const Case infinities[] = {
        {integer(1) / zero, true, false},      {integer(-1) / zero, true, true},
        {integer(1) / -zero, true, true},      {infinity / zero, true, false},
        {infinity + integer(1), true, false},  {-infinity * integer(2), true, true},
        {integer(1) / infinity, false, false}, {integer(-1) / infinity, false, true},
    };
    for (const Case& c : infinities) {
        EXPECT_EQ(c.value.isInfinite(), c.infinite);
        EXPECT_EQ(c.value.isZero(), !c.infinite);
        EXPECT_EQ(c.value.negative(), c.negative);
    }
    for (const ExtendedReal& nan : {zero / zero, infinity / infinity, infinity - infinity, zero * infinity,
                                    (zero / zero) + integer(1)}) {
        EXPECT_TRUE(nan.isNaN());
        EXPECT_FALSE(nan == nan);
        EXPECT_EQ(nan <=> integer(1), std::partial_ordering::unordered);
        EXPECT_TRUE(std::isnan(nan.toDouble()));
        EXPECT_EQ(nan.nearestInteger(), std::nullopt);
    }
    EXPECT_EQ(infinity.toDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ((-infinity).toFloat(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(infinity.nearestInteger(), std::nullopt);
    EXPECT_GT(infinity, largest);
    EXPECT_LT(-infinity, -largest);
}

}  // namespace
}  // namespace kelvodrum
