#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "generator/output_file.h"
#include "generator/random_source.h"

namespace kelvodrum::testing {

// The clock the end-to-end runs freeze (libfaketime's form), and the seed a
// GENERATE run takes from it.
inline constexpr const char* frozenNoon = "2002-10-05 12:00:00.000";
inline constexpr std::int32_t frozenNoonSeed = 41209926;
// The bytes of one whole year of output lines.
inline constexpr std::size_t yearBytes = 3742;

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
