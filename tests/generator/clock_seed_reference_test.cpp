// The clock seed's extended steps against the x87 extended format.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "generator/clock_seed.h"
#include "generator/local_clock.h"
#include "services/x87_reference.h"

namespace kelvodrum {
namespace {

#ifdef KELVODRUM_X87_REFERENCE

using testing::sameBits;
using testing::x87Rounds;

// The clock seed's extended steps as they were first written with long double.
long double referenceSeconds(std::int64_t milliseconds) {
    return static_cast<long double>(milliseconds) / 1000.0L;
}

double referenceCombination(const SeedTerms& terms, long double t2, double u6) {
    long double g = t2 * static_cast<long double>(u6);
    g = g + 1.0L;
    g = static_cast<long double>(terms.f) * g;
    g = g + static_cast<long double>(terms.e);
    return static_cast<double>(g);
}

TEST(ClockSeedAgainstX87, StepsOverRandomReadings) {
    std::mt19937_64 engine(86399999);
    for (int i = 0; i < x87Rounds; ++i) {
        const std::int64_t milliseconds = static_cast<std::int64_t>(engine() % 86400000);
        const LocalDateTime time{2026,
                                 11,
                                 22,
                                 static_cast<int>(milliseconds / 3600000),
                                 static_cast<int>(milliseconds / 60000 % 60),
                                 static_cast<int>(milliseconds / 1000 % 60),
                                 static_cast<int>(milliseconds % 1000)};
        const ExtendedReal t2 = secondsSinceMidnight(time);
        const long double referenceT2 = referenceSeconds(milliseconds);
        ASSERT_TRUE(sameBits(t2, referenceT2)) << milliseconds;

        // Terms in the ranges the calendar gives: F up to the year plus the
        // day, E up to C squared.
        SeedTerms terms;
        terms.f = static_cast<double>(1 + engine() % 10030);
        terms.e = static_cast<double>(2 + engine() % (std::uint64_t{1} << 44));
        const double u6 = static_cast<double>(engine() >> 33) * 0x1p-31;
        const double g = combineSeedTerms(terms, t2, u6);
        ASSERT_EQ(g, referenceCombination(terms, referenceT2, u6)) << milliseconds << " " << u6;
        ASSERT_EQ(seedFromCombination(g), static_cast<std::int32_t>(static_cast<std::uint32_t>(
                                              static_cast<std::int64_t>(std::nearbyint(g)))));
    }
}

#else

TEST(ClockSeedAgainstX87, ComparedWithTheX87Unit) { GTEST_SKIP() << testing::noX87Reference; }

#endif

}  // namespace
}  // namespace kelvodrum
