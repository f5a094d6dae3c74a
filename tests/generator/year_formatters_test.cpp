#include "generator/year_formatters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "generator/output_file.h"
#include "generator/random_source.h"
#include "support/expected_output.h"

namespace kelvodrum {
namespace {

TEST(YearFormatters, EveryWayWritesTheLinesAndDrawsOfTheLineWriter) {
    // Seeds whose first lines draw leading zeros, nines, the far ends of the
    // state, and the October seed; three years each, so that a year starts
    // from a state another year left.
    const std::int32_t seeds[] = {0, 1, -1, 2002, 41209926, 2147483647, -2147483647 - 1};
    constexpr std::size_t years = 3;
    for (const NamedYearFormatter& way : availableYearFormatters()) {
        for (const std::int32_t seed : seeds) {
            const std::string lines = testing::expectedYears(seed, static_cast<int>(years));
            // The state after as many draws one by one.
            RandomSource expected;
            expected.seed(seed);
            for (std::size_t draw = 0; draw < years * 3 * dayTable::dayCount; ++draw) expected.nextDigit();
            RandomSource random;
            random.seed(seed);
            // A byte past the years that no way may touch.
            std::string bytes(years * yearBytes + 1, '#');
            for (std::size_t year = 0; year < years; ++year)
                way.format(bytes.data() + year * yearBytes, random);
            EXPECT_EQ(bytes.substr(0, lines.size()), lines) << way.name << ", seed " << seed;
            EXPECT_EQ(bytes.back(), '#') << way.name;
            EXPECT_EQ(random.state(), expected.state()) << way.name << ", seed " << seed;
        }
    }
}

TEST(YearFormatters, TheFastestIsOneOfTheAvailable) {
    bool found = false;
    for (const NamedYearFormatter& way : availableYearFormatters())
        found |= way.format == fastestYearFormatter();
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace kelvodrum
