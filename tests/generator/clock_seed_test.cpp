#include "generator/clock_seed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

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
        SCOPED_TRACE(::testing::Message() << c.time.year << "-" << c.time.month << "-" << c.time.day);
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
    const double g = combineSeedTerms({805, 805, 4025, 12807550, 1078}, ExtendedReal(43200), random.next());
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

TEST(ClockSeedTest, CombinationThatLandsOnAHalfwayPointRoundsToEven) {
    // At 22:00:25.444 on November 22, 2026, the 64-bit G lies exactly halfway
    // between two doubles and goes to the even one, 43719616252.5, whose even
    // neighbour is 43719616252 = 10 x 2^32 + 769943292. With a longer
    // significand G would lie just above the halfway point and the seed would
    // be one more.
    const LocalDateTime time{2026, 11, 22, 22, 0, 25, 444};
    RandomSource random;
    random.seed(secondsSinceMidnight(time));
    const SeedTerms terms = drawSeedTerms(random, time);
    EXPECT_EQ(terms.e, 43669954008.0);
    EXPECT_EQ(terms.f, 1726.0);
    EXPECT_EQ(combineSeedTerms(terms, secondsSinceMidnight(time), random.next()), 43719616252.5);

    ScriptedClock clock({time});
    RandomSource fresh;
    EXPECT_EQ(clockSeed(fresh, clock), 769943292);
}

// Sets TZ for the life of the object and puts the old value back after it.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

TEST(ClockSeedTest, ClockReadingsAfterJanuary2038) {
    // One day past 2^31 seconds after the epoch, where a 32-bit time_t ends.
    static_assert(sizeof(std::time_t) >= 8, "the clock needs a 64-bit time_t");
    const TimeZone utc("UTC0");
    const auto seconds = static_cast<std::time_t>((std::int64_t{1} << 31) + 86400);
    const LocalDateTime time = localDateTimeAt(seconds, 500'000'000);
    EXPECT_EQ(time.year, 2038);
    EXPECT_EQ(time.month, 1);
    EXPECT_EQ(time.day, 20);
    EXPECT_EQ(time.hour, 3);
    EXPECT_EQ(time.minute, 14);
    EXPECT_EQ(time.second, 8);
    EXPECT_EQ(time.millisecond, 500);

    ScriptedClock clock({time});
    RandomSource random;
    EXPECT_EQ(clockSeed(random, clock), 4649144);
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
