#include "generator/cycle_limit.h"

#include <gtest/gtest.h>

namespace kelvodrum {
namespace {

TEST(CycleLimitTest, AnotherCycleOnlyWhileTheCountStaysInRange) {
    constexpr std::int32_t lastWholeCycleCount = 5883516 * 365;  // 2147483340
    EXPECT_TRUE(anotherCycleFits(365));
    EXPECT_TRUE(anotherCycleFits(lastWholeCycleCount - 365));
    EXPECT_FALSE(anotherCycleFits(lastWholeCycleCount));
    // The boundary itself: a count that reaches 2147483647 exactly still fits.
    EXPECT_TRUE(anotherCycleFits(2147483647 - 365));
    EXPECT_FALSE(anotherCycleFits(2147483647 - 364));
}

}  // namespace
}  // namespace kelvodrum
