#include "generator/clock_seed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "generator/random_source.h"
#include "generator/scripted_clock.h"

namespace kelvodrum {
namespace {

struct DatedCase {
    LocalDateTime time;
    std::uint32_t stateAfterClockSeeding;
    SeedTerms terms;
    std::int32_t seed;
};

const DatedCase datedCases[] = {
    {{2002, 10, 5, 12, 0, 0, 0}, 0x4728C000u, {805, 805, 4025, 12807550, 1078}, 41209926},
    {{2002, 1, 1, 0, 0, 0, 0}, 0x00000000u, {2, 2, 2, 2, 547}, 549},
    {{2002, 9, 11, 9, 11, 0, 0}, 0x47012400u, {202, 808, 5656, 19858216, 156}, 22264537},
    {{2025, 12, 31, 23, 59, 59, 999}, 0x47A8C000u, {834, 4170, 37530, 15687540, 1326}, 30289883},
};

TEST(ClockSeedTest, TermsOfTheDatedExamples) {
    for (const DatedCase& c : datedCases) {
        SCOPED_TRACE(testing::Message() << c.time.year << "-" << c.time.month << "-" << c.time.day);
        RandomSource random;
        random.seed(secondsSinceMidnight(c.time));
        EXPECT_EQ(random.state(), c.stateAfterClockSeeding);
        const SeedTerms terms = drawSeedTerms(random, c.time);
        EXPECT_EQ(terms.a, c.terms.a);
        EXPECT_EQ(terms.b, c.terms.b);
        EXPECT_EQ(terms.c, c.terms.c);
        EXPECT_EQ(terms.e, c.terms.e);
        EXPECT_EQ(terms.f, c.terms.f);
    }
}

TEST(ClockSeedTest, SeedsOfTheDatedExamplesWithAFrozenClock) {
    for (const DatedCase& c : datedCases) {
        ScriptedClock clock({c.time});
        RandomSource random;
        EXPECT_EQ(clockSeed(random, clock), c.seed)
            << c.time.year << "-" << c.time.month << "-" << c.time.day;
        EXPECT_EQ(clock.calls(), 2u);
    }
}

TEST(ClockSeedTest, CombinationOfTheOctoberExample) {
    RandomSource random;
    random.seed(43200);
    drawSeedTerms(random, {2002, 10, 5, 12, 0, 0, 0});
    const double g = combineSeedTerms({805, 805, 4025, 12807550, 1078}, 43200.0L, random.next());
    EXPECT_NEAR(g, 41209925.96, 0.005);
}

TEST(ClockSeedTest, SecondReadingIsTheOneCombinedAtTheEnd) {
    // The date and the seeding come from the first reading; half a second
    // later the second reading changes only the last step.
    ScriptedClock clock({{2002, 10, 5, 12, 0, 0, 0}, {2002, 10, 5, 12, 0, 0, 500}});
    RandomSource random;
    EXPECT_EQ(clockSeed(random, clock), 41210255);
}

TEST(ClockSeedTest, SourceIsLeftSixDrawsPastTheClockSeeding) {
    ScriptedClock clock({{2002, 10, 5, 12, 0, 0, 0}});
    RandomSource random;
    clockSeed(random, clock);

    RandomSource expected;
    expected.seed(43200);
    for (int i = 0; i < 6; ++i) expected.next();
    EXPECT_EQ(random.state(), expected.state());
}

TEST(ClockSeedTest, LateInTheYearTheSeedWrapsInsteadOfSaturating) {
    // December 20, 2002 at 01:17:23.456 gives G = 3246767721.47..., beyond
    // the 32-bit range; 3246767721 - 2^32 = -1048199575.
    ScriptedClock clock({{2002, 12, 20, 1, 17, 23, 456}});
    RandomSource random;
    EXPECT_EQ(clockSeed(random, clock), -1048199575);
}

TEST(ClockSeedTest, CombinationToSeedRoundsToEvenAndWraps) {
    struct Case {
        double g;
        std::int32_t seed;
    };
    const Case cases[] = {
        {3.0, 3},
        {549.5, 550},  // halves go to the even neighbour
        {550.5, 550},
        {41209925.960461676, 41209926},
        {2147483647.0, std::numeric_limits<std::int32_t>::max()},
        {2147483647.5, std::numeric_limits<std::int32_t>::min()},  // 2^31 wraps to -2^31
        {4294967296.0 + 7.0, 7},
        {0x1p60 + 0x1p40 + 4096.0, 4096},
    };
    for (const Case& c : cases) EXPECT_EQ(seedFromCombination(c.g), c.seed) << c.g;
}

}  // namespace
}  // namespace kelvodrum
