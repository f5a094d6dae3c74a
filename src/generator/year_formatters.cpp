/*
 * Picks how one year of output bytes is formatted: the portable way on any processor, or AVX2
 * where the processor reports it, with the fastest available way chosen once.
 */
#include "generator/year_formatters.h"

#include <array>
#include <cstring>

#include "generator/output_file.h"
#include "generator/random_source.h"

namespace kelvodrum {

std::span<const NamedYearFormatter> availableYearFormatters() {
    // Built once, on the first call: the portable way always comes first, and avx2 is added only
    // when the running processor supports it.
    static const auto found = [] {
        std::array<NamedYearFormatter, 2> ways{};
        std::size_t count = 0;
        ways[count++] = {"portable", &formatYearPortably};
#if defined(__x86_64__)
        if (__builtin_cpu_supports("avx2")) ways[count++] = {"avx2", &formatYearWithAvx2};
#endif
        return std::pair{ways, count};
    }();
    return std::span<const NamedYearFormatter>(found.first.data(), found.second);
}

YearFormatter fastestYearFormatter() {
    // back() is the last way added: AVX2 where present, otherwise the portable way.
    static const YearFormatter fastest = availableYearFormatters().back().format;
    return fastest;
}

void formatYearPortably(char* out, RandomSource& random) {
    static_assert(RandomSource::maxDrawsAtOnce >= yearDigitCount);
    const YearTemplate& year = yearTemplate();
    char digits[yearDigitCount];
    // All the year's digits are drawn first, in draw order, leaving the source after them.
    random.nextDigitCharacters(digits, sizeof digits);
    std::memcpy(out, year.bytes.data(), yearBytes);
    // digitAt gives each draw's byte, which holds '0' in the template.
    for (std::size_t digit = 0; digit < yearDigitCount; ++digit) out[year.digitAt[digit]] = digits[digit];
}

}  // namespace kelvodrum
