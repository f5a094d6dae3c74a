#pragma once

#include <span>

namespace kelvodrum {

class RandomSource;

// The bytes of one whole year of output lines (yearBytes of them) into
// `out`, their digits drawn from the source, which is left after the year's
// draws: the very bytes the line writer writes for the 365 days.
using YearFormatter = void (*)(char* out, RandomSource& random);

// One way of formatting a year, by the instructions it needs.
struct NamedYearFormatter {
    const char* name;
    YearFormatter format;
};

// The ways this processor can run, the plain one first and the fastest last.
std::span<const NamedYearFormatter> availableYearFormatters();
// The fastest of them, chosen once.
YearFormatter fastestYearFormatter();

// The year's template copied and each line's digits put in, in plain C++:
// every processor, every byte order.
void formatYearPortably(char* out, RandomSource& random);
#if defined(__x86_64__)
// AVX2: the draws 32 at a time, and the digits shuffled into the template
// 16 bytes at a time.
void formatYearWithAvx2(char* out, RandomSource& random);
#endif

}  // namespace kelvodrum
