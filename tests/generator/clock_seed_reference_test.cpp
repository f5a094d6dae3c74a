// The clock seed's extended steps against the references: MPFR on every
// machine, and the x87 unit, which first computed them in long double, where
// there is one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "generator/clock_seed.h"
#include "services/reference_numbers.h"

namespace kelvodrum {
namespace {

using testing::comparisonRounds;

// The clock seed's extended steps as they were first written.
template <typename Number>
double referenceCombination(const SeedTerms& terms, const Number& t2, double u6) {
    Number g = t2 * Number::fromDouble(u6);
    g = g + Number::fromInteger(1);
    g = Number::fromDouble(terms.f) * g;
    g = g + Number::fromDouble(terms.e);
    return g.toDouble();
}

template <typename Number>
class ClockSeedAgainst : public ::testing::Test {};
TYPED_TEST_SUITE(ClockSeedAgainst, testing::ReferenceNumbers, testing::ReferenceName);

TYPED_TEST(ClockSeedAgainst, StepsOverRandomReadings) {
    std::mt19937_64 engine(86399999);
    for (int i = 0; i < comparisonRounds; ++i) {
        const std::int64_t milliseconds = static_cast<std::int64_t>(engine() % 86400000);
        const LocalDateTime time{2026,
                                 11,
                                 22,
                                 static_cast<int>(milliseconds / 3600000),
                                 static_cast<int>(milliseconds / 60000 % 60),
                                 static_cast<int>(milliseconds / 1000 % 60),
                                 static_cast<int>(milliseconds % 1000)};
        const ExtendedReal t2 = secondsSinceMidnight(time);
        const TypeParam referenceT2 = TypeParam::fromInteger(milliseconds) / TypeParam::fromInteger(1000);
        ASSERT_TRUE(referenceT2.sameBitsAs(t2)) << milliseconds;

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

}  // namespace
}  // namespace kelvodrum
