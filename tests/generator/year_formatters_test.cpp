#include "generator/year_formatters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "generator/output_file.h"
#include "generator/random_source.h"

namespace kelvodrum {
namespace {

// Lines as the screens write them, piece by piece: the label, two blanks and
// the three digits drawn one by one.
std::string linesOneByOne(RandomSource& random, std::size_t years) {
    std::string bytes;
    for (std::size_t year = 0; year < years; ++year) {
        for (int day = 1; day <= dayTable::dayCount; ++day) {
            bytes += dayTable::label(day);
            bytes += "  ";
            for (int digit = 0; digit < 3; ++digit) bytes += static_cast<char>('0' + random.nextDigit());
            bytes += "\r\n";
        }
    }
    return bytes;
}

TEST(YearFormatters, EveryWayWritesTheLinesAndDrawsOfTheLineWriter) {
    // Seeds whose first lines draw leading zeros, nines, the far ends of the
    // state, and the October seed; three years each, so that a year starts
    // from a state another year left.
    const std::int32_t seeds[] = {0, 1, -1, 2002, 41209926, 2147483647, -2147483647 - 1};
    constexpr std::size_t years = 3;
    for (const NamedYearFormatter& way : availableYearFormatters()) {
        for (const std::int32_t seed : seeds) {
            RandomSource expected;
            expected.seed(seed);
            const std::string lines = linesOneByOne(expected, years);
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
