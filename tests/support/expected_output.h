#pragma once

#include <cstdint>
#include <string>

#include "generator/day_table.h"
#include "generator/random_source.h"

namespace kelvodrum::testing {

// Whole years of output lines from a random source seeded with `seed`, built
// here line by line rather than through the writer under test.
inline std::string expectedYears(std::int32_t seed, int years) {
    RandomSource random;
    random.seed(seed);
    std::string bytes;
    for (int year = 0; year < years; ++year) {
        for (int day = 1; day <= dayTable::dayCount; ++day) {
            bytes += dayTable::label(day);
            bytes += "  ";
            for (int digit = 0; digit < 3; ++digit) bytes += static_cast<char>('0' + random.nextDigit());
            bytes += "\r\n";
        }
    }
    return bytes;
}

}  // namespace kelvodrum::testing
