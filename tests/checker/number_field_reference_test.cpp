// Decimal field values against the x87 extended format.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "checker/number_field.h"
#include "services/x87_reference.h"

namespace kelvodrum {
namespace {

#ifdef KELVODRUM_X87_REFERENCE

using testing::sameBits;
using testing::x87Rounds;

// A field value stored as the reader first did it with long double.
std::int32_t referenceStored(long double value) {
    if (!(value > -2147483649.0L && value < 2147483648.0L)) return std::numeric_limits<std::int32_t>::min();
    const long double whole = std::nearbyint(value);
    if (whole < -2147483648.0L || whole > 2147483647.0L) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(whole);
}

TEST(NumberFieldAgainstX87, DecimalFieldsOverRandomTexts) {
    // Up to 18 digits with the point anywhere and an exponent that keeps the
    // power of ten exact: the value is then the one rounding of the decimal
    // that strtold gives. Beyond that only the stored whole number is compared.
    std::mt19937_64 engine(1231);
    for (int i = 0; i < x87Rounds; ++i) {
        const std::size_t digitCount = 1 + engine() % 18;
        std::string digits;
        for (std::size_t d = 0; d < digitCount; ++d) digits += static_cast<char>('0' + engine() % 10);
        const std::size_t point = engine() % (digitCount + 1);
        const int written = static_cast<int>(engine() % 61) - 30;
        std::string text = (engine() & 1) != 0 ? "-" : "";
        text += digits.substr(0, point) + "." + digits.substr(point);
        if (written != 0) text += "E" + std::to_string(written);

        const long double reference = std::strtold(text.c_str(), nullptr);
        const ExtendedReal value = fieldValue(text);
        const int scale = written - static_cast<int>(digitCount - point);
        const bool exactPower = scale >= -27 && scale <= 27;
        if (exactPower) {
            ASSERT_TRUE(sameBits(value, reference)) << text;
        }
        ASSERT_EQ(toInt32(value), referenceStored(reference)) << text;
    }
}

#else

TEST(NumberFieldAgainstX87, ComparedWithTheX87Unit) { GTEST_SKIP() << testing::noX87Reference; }

#endif

}  // namespace
}  // namespace kelvodrum
