/*
 * Checks how RandomSource is seeded, what it draws and how draws become digits. A seed is turned
 * into a single-precision float, and that float's bit pattern becomes the 32-bit state. Every draw
 * advances the state, and the digits come from the draws. The tests compare states after the same
 * number of draws, to show that the digit-at-a-time path and the block path stay in step.
 */
#include "generator/random_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generator/clock_seed.h"

namespace kelvodrum {
namespace {

// The first six digits from a fresh source seeded with the value.
std::vector<int> sixDigitsAfter(std::int32_t seed) {
    RandomSource random;
    random.seed(seed);
    std::vector<int> digits;
    for (int i = 0; i < 6; ++i) digits.push_back(random.nextDigit());
    return digits;
}

TEST(RandomSourceTest, StartsWithAllBitsSet) { EXPECT_EQ(RandomSource().state(), 0xFFFFFFFFu); }

TEST(RandomSourceTest, SeedStoresTheSinglePrecisionBitPattern) {
    struct Case {
        std::int32_t value;
        std::uint32_t state;
    };
    const Case cases[] = {
        {0, 0x00000000u},        {1, 0x3F800000u},         {-1, 0xBF800000u}, {2002, 0x44FA4000u},
        {43200, 0x4728C000u},    {123456789, 0x4CEB79A3u},  // rounded to 123456792 first
        {16777217, 0x4B800000u},                            // a tie goes to the even neighbour 16777216
        {16777219, 0x4B800002u},                            // and here upward, to the even 16777220
    };
    for (const Case& c : cases) {
        RandomSource random;
        // One draw first leaves a state other than the initial one, so a seed that only mixed into
        // the old state would fail the table.
        random.nextDigit();  // the state before seeding must not matter
        random.seed(c.value);
        EXPECT_EQ(random.state(), c.state) << c.value;
    }
}

TEST(RandomSourceTest, SeedRoundsTheExtendedValueOnlyOnce) {
    // Just above the halfway point between 1 and the next float: one rounding
    // goes up; rounding to double first would land on the tie and go down to 1.
    const ExtendedReal value =
        ExtendedReal(1) + ExtendedReal::fromDouble(0x1p-24) + ExtendedReal::fromDouble(0x1p-60);
    RandomSource random;
    random.seed(value);
    EXPECT_EQ(random.state(), 0x3F800001u);
}

TEST(RandomSourceTest, LastMillisecondOfTheDayRoundsToMidnight) {
    const LocalDateTime time{2025, 12, 31, 23, 59, 59, 999};
    RandomSource random;
    random.seed(secondsSinceMidnight(time));
    // The stored pattern is that of 86400.0, the seconds of a whole day, so 23:59:59.999 is seeded
    // as a full day and not as 86399.999.
    EXPECT_EQ(random.state(), 0x47A8C000u);
}

TEST(RandomSourceTest, DrawsAfterSeedingWithZero) {
    RandomSource random;
    random.seed(0);
    // The values fit state = state * 134775813 + 1 modulo 2^32, with each draw being the new
    // state's top 31 bits times 2^-31. From 0 the state becomes 1 and the draw is 0; from 1 it
    // becomes 0x08088406, whose top 31 bits are 67387907.
    EXPECT_EQ(random.next(), 0.0);
    EXPECT_EQ(random.state(), 0x00000001u);
    // Exactly s * 2^-31; the values as commonly printed are 0.03137993952259421
    // and 0.8610484669916332.
    EXPECT_EQ(random.next(), 67387907 * 0x1p-31);
    EXPECT_EQ(random.state(), 0x08088406u);
    EXPECT_EQ(random.next(), 1849087503 * 0x1p-31);
    EXPECT_EQ(random.state(), 0xDC6DAC1Fu);
}

TEST(RandomSourceTest, FirstDrawAfterSeedingWithOne) {
    RandomSource random;
    random.seed(1);
    // Seed 1 gives the state 0x3F800000. One step leaves 0x3D800001, and the draw is 0x3D800000 *
    // 2^-32 = 0.240234375, whose first digit is the 2 that the sequences below start with.
    EXPECT_EQ(random.next(), 0.240234375);
    EXPECT_EQ(random.state(), 0x3D800001u);
}

TEST(RandomSourceTest, DigitSequences) {
    // Each digit is the draw times ten, cut down to a whole number: after seed 0 the draws 0,
    // 0.0313... and 0.861... give 0, 0 and 8.
    EXPECT_EQ(sixDigitsAfter(0), (std::vector<int>{0, 0, 8, 2, 2, 6}));
    EXPECT_EQ(sixDigitsAfter(1), (std::vector<int>{2, 2, 8, 2, 4, 4}));
    EXPECT_EQ(sixDigitsAfter(-1), (std::vector<int>{7, 7, 3, 7, 9, 9}));
    EXPECT_EQ(sixDigitsAfter(2002), (std::vector<int>{3, 1, 1, 1, 1, 9}));
}

TEST(RandomSourceTest, SeedsThatRoundToTheSameFloatGiveTheSameDigits) {
    // 123456789 and 123456792 round to the same float, so both start from the same state and draw
    // the same digits.
    EXPECT_EQ(sixDigitsAfter(123456789), sixDigitsAfter(123456792));
}

TEST(RandomSourceTest, DigitCharactersAtOnceAreTheDigitsOneByOne) {
    const std::int32_t seeds[] = {0, 1, -1, 2002, 41209926, 2147483647};
    // The counts include zero, a single digit and the largest block the source takes at once. The
    // states must match as well as the characters, so the block path has to draw exactly one step
    // per digit.
    const std::size_t counts[] = {0, 1, 3, 365, RandomSource::maxDrawsAtOnce};
    for (const std::int32_t seed : seeds) {
        for (const std::size_t count : counts) {
            RandomSource oneByOne;
            oneByOne.seed(seed);
            std::string expected;
            for (std::size_t k = 0; k < count; ++k) expected += static_cast<char>('0' + oneByOne.nextDigit());
            RandomSource atOnce;
            atOnce.seed(seed);
            std::string digits(count, ' ');
            atOnce.nextDigitCharacters(digits.data(), count);
            EXPECT_EQ(digits, expected) << seed << ", " << count;
            EXPECT_EQ(atOnce.state(), oneByOne.state()) << seed << ", " << count;
        }
    }
}

}  // namespace
}  // namespace kelvodrum
