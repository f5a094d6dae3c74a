// Decimal field values against the references: MPFR on every machine, and
// the x87 unit's strtold, which the reader first used, where there is one.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "checker/number_field.h"
#include "services/reference_numbers.h"

namespace kelvodrum {
namespace {

using testing::comparisonRounds;

// A field value stored as the reader first did it: the nearest integer,
// halves to the even one, or the minimum when that is no 32-bit integer.
template <typename Number>
std::int32_t referenceStored(const Number& value) {
    constexpr std::int32_t outOfRange = std::numeric_limits<std::int32_t>::min();
    const std::optional<std::int64_t> whole = value.nearestInteger();
    if (!whole || *whole < outOfRange || *whole > std::numeric_limits<std::int32_t>::max()) return outOfRange;
    return static_cast<std::int32_t>(*whole);
}

template <typename Number>
class NumberFieldAgainst : public ::testing::Test {};
TYPED_TEST_SUITE(NumberFieldAgainst, testing::ReferenceNumbers, testing::ReferenceName);

TYPED_TEST(NumberFieldAgainst, DecimalFieldsOverRandomTexts) {
    // Up to 18 digits with the point anywhere and an exponent that keeps the
    // power of ten exact: the value is then the decimal rounded once. Beyond
    // that only the stored whole number is compared.
    std::mt19937_64 engine(1231);
    for (int i = 0; i < comparisonRounds; ++i) {
        const auto digitCount = static_cast<std::size_t>(1 + engine() % 18);
        std::string digits;
        for (std::size_t d = 0; d < digitCount; ++d) digits += static_cast<char>('0' + engine() % 10);
        const auto point = static_cast<std::size_t>(engine() % (digitCount + 1));
        const int written = static_cast<int>(engine() % 61) - 30;
        std::string text = (engine() & 1) != 0 ? "-" : "";
        text += digits.substr(0, point) + "." + digits.substr(point);
        if (written != 0) text += "E" + std::to_string(written);

        const TypeParam reference = TypeParam::fromDecimal(text);
        const ExtendedReal value = fieldValue(text);
        const int scale = written - static_cast<int>(digitCount - point);
        const bool exactPower = scale >= -27 && scale <= 27;
        if (exactPower) {
            ASSERT_TRUE(reference.sameBitsAs(value)) << text;
        }
        ASSERT_EQ(toInt32(value), referenceStored(reference)) << text;
    }
}

}  // namespace
}  // namespace kelvodrum
