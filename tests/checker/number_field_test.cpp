#include "checker/number_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace kelvodrum {
namespace {

constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

struct ValueCase {
    std::string text;
    long double value;
};

class FieldValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FieldValueTest, GivesTheExactValue) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(fieldValue(c.text), c.value) << "text: \"" << c.text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    DecimalForm, FieldValueTest,
    ::testing::Values(ValueCase{"911", 911}, ValueCase{"037", 37}, ValueCase{"+911", 911},
                      ValueCase{"-5", -5}, ValueCase{"911.5", 911.5L}, ValueCase{"9.11E2", 911},
                      ValueCase{"12abc", 12}, ValueCase{"9-1-1", 9}, ValueCase{"", 0}, ValueCase{"abc", 0},
                      ValueCase{".", 0}, ValueCase{"-", 0}, ValueCase{"+", 0}, ValueCase{"-.", 0},
                      ValueCase{"E5", 0}, ValueCase{".5", 0.5L}, ValueCase{"5.", 5}, ValueCase{"1.2.5", 1.2L},
                      ValueCase{"25e-1", 2.5L}, ValueCase{"15D1", 150}, ValueCase{"15d+1", 150},
                      ValueCase{"1e", 1}, ValueCase{"1E+", 1}, ValueCase{"2E1x5", 20}, ValueCase{" 5", 0},
                      ValueCase{"\x1"
                                "5",
                                0},
                      ValueCase{"0.00125E3", 1.25L}, ValueCase{"1E0000000000000000000000002", 100},
                      // Only 18 significant digits count; later ones are zeros.
                      ValueCase{"1234567890123456789", 1234567890123456780.0L},
                      ValueCase{"0001234567890123456789", 1234567890123456780.0L},
                      ValueCase{"912.500000000000000001", 912.5L}, ValueCase{"1E5000", HUGE_VALL},
                      ValueCase{"-1E5000", -HUGE_VALL}, ValueCase{"1E-5000", 0}, ValueCase{"0E5000", 0}));

INSTANTIATE_TEST_SUITE_P(
    RadixForm, FieldValueTest,
    ::testing::Values(ValueCase{"&H38F", 911}, ValueCase{"&HFFFF", -1}, ValueCase{"&H0FFFF", 65535},
                      ValueCase{"&h7fff", 32767}, ValueCase{"&H8000", -32768}, ValueCase{"&H10000", 65536},
                      ValueCase{"&HFFFFFFFF", -1}, ValueCase{"&H80000000", -2147483648.0L},
                      ValueCase{"&H0FFFFFFFF", 4294967295.0L}, ValueCase{"&H100000000", 4294967296.0L},
                      ValueCase{"&B101", 5}, ValueCase{"&b1111111111111111", -1}, ValueCase{"&O17", 15},
                      ValueCase{"&q17", 15}, ValueCase{"&17", 15}, ValueCase{"&178", 15},
                      ValueCase{"&HFF%", 255}, ValueCase{"&HFF&", 255}, ValueCase{"&8", 0},
                      ValueCase{"&H", 0}, ValueCase{"&", 0}, ValueCase{"&X1", 0}, ValueCase{"&HG1", 0}));

struct StoreCase {
    long double value;
    std::int32_t stored;
};

class ToInt32Test : public ::testing::TestWithParam<StoreCase> {};

TEST_P(ToInt32Test, RoundsHalvesToEvenAndMapsOutOfRangeToTheMinimum) {
    EXPECT_EQ(toInt32(GetParam().value), GetParam().stored)
        << "value: " << static_cast<double>(GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ToInt32Test,
    ::testing::Values(StoreCase{911.5L, 912}, StoreCase{912.5L, 912}, StoreCase{911.4L, 911},
                      StoreCase{911.6L, 912}, StoreCase{-0.5L, 0}, StoreCase{-1.5L, -2}, StoreCase{-2.5L, -2},
                      StoreCase{0.49999999999999999L, 0}, StoreCase{2147483647.0L, int32Max},
                      StoreCase{2147483647.4L, int32Max}, StoreCase{2147483647.5L, int32Min},
                      StoreCase{2147483648.0L, int32Min}, StoreCase{-2147483648.0L, int32Min},
                      StoreCase{-2147483648.5L, int32Min}, StoreCase{-2147483647.5L, int32Min},
                      StoreCase{-2147483646.5L, -2147483646}, StoreCase{1e20L, int32Min},
                      StoreCase{HUGE_VALL, int32Min}, StoreCase{-HUGE_VALL, int32Min},
                      StoreCase{std::numeric_limits<long double>::quiet_NaN(), int32Min}));

TEST(StoredFieldTest, EighteenDigitsDecideTheRounding) {
    // 0.4999...9 with 20 nines keeps 18 of them and stays below one half.
    EXPECT_EQ(toInt32(fieldValue("0.49999999999999999999")), 0);
    EXPECT_EQ(toInt32(fieldValue("2147483647.49999999")), int32Max);
    EXPECT_EQ(toInt32(fieldValue("2147483647.5")), int32Min);
    EXPECT_EQ(toInt32(fieldValue("-2147483648.5")), int32Min);
    EXPECT_EQ(toInt32(fieldValue("12345678901234567890")), int32Min);
    EXPECT_EQ(toInt32(fieldValue("&H100000000")), int32Min);
    EXPECT_EQ(toInt32(fieldValue("&H7FFFFFFF")), int32Max);
}

TEST(StoredFieldTest, LongTextNeverFails) {
    EXPECT_EQ(toInt32(fieldValue(std::string(255, '9'))), int32Min);
    EXPECT_EQ(toInt32(fieldValue("0." + std::string(250, '0') + "5")), 0);
    EXPECT_EQ(toInt32(fieldValue(std::string(200, '0') + "7")), 7);
    EXPECT_EQ(toInt32(fieldValue("&B" + std::string(200, '1'))), int32Min);
    EXPECT_EQ(toInt32(fieldValue("&H" + std::string(200, 'F'))), int32Min);
}

}  // namespace
}  // namespace kelvodrum
