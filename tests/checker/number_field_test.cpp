/*
 * Checks three conversions of field text. fieldValue gives an ExtendedReal from the longest
 * numeric start of the text: decimal with an E or D exponent, or the &H, &O, &Q, &B and bare &
 * radix forms. toInt32 stores such a value as a 32-bit integer, halves to even, and stores any
 * value out of range as the minimum. storedFieldValue, an integer-only path, must store what
 * toInt32(fieldValue(text)) stores on every text tried. Text that forms no number gives zero.
 */
#include "checker/number_field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kelvodrum {
namespace {

constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// numerator / denominator, rounded once to 64 significant bits.
ExtendedReal ratio(std::int64_t numerator, std::int64_t denominator = 1) {
    return ExtendedReal(numerator) / ExtendedReal(denominator);
}

// A text and the value fieldValue must give for it.
struct ValueCase {
    std::string text;
    ExtendedReal value;
};

class FieldValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FieldValueTest, GivesTheExactValue) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(fieldValue(c.text), c.value) << "text: \"" << c.text << "\"";
}

// Reading stops at the first character that cannot continue the number: 12abc gives 12, 9-1-1
// gives 9, and 1.2.5 gives 1.2. An exponent with no digits, as in 1e or 1E+, is dropped. A leading
// blank or control byte gives 0, and D or d serves as an exponent letter like E.
INSTANTIATE_TEST_SUITE_P(
    DecimalForm, FieldValueTest,
    ::testing::Values(
        ValueCase{"911", ratio(911)}, ValueCase{"037", ratio(37)}, ValueCase{"+911", ratio(911)},
        ValueCase{"-5", ratio(-5)}, ValueCase{"911.5", ratio(1823, 2)}, ValueCase{"9.11E2", ratio(911)},
        ValueCase{"12abc", ratio(12)}, ValueCase{"9-1-1", ratio(9)}, ValueCase{"", ratio(0)},
        ValueCase{"abc", ratio(0)}, ValueCase{".", ratio(0)}, ValueCase{"-", ratio(0)},
        ValueCase{"+", ratio(0)}, ValueCase{"-.", ratio(0)}, ValueCase{"E5", ratio(0)},
        ValueCase{".5", ratio(1, 2)}, ValueCase{"5.", ratio(5)}, ValueCase{"1.2.5", ratio(12, 10)},
        ValueCase{"0.1", ratio(1, 10)}, ValueCase{"-86399.999", ratio(-86399999, 1000)},
        ValueCase{"25e-1", ratio(5, 2)}, ValueCase{"15D1", ratio(150)}, ValueCase{"15d+1", ratio(150)},
        ValueCase{"1e", ratio(1)}, ValueCase{"1E+", ratio(1)}, ValueCase{"2E1x5", ratio(20)},
        ValueCase{" 5", ratio(0)},
        ValueCase{"\x1"
                  "5",
                  ratio(0)},
        ValueCase{"0.00125E3", ratio(5, 4)}, ValueCase{"1E0000000000000000000000002", ratio(100)},
        // Only 18 significant digits count; later ones are zeros.
        ValueCase{"1234567890123456789", ratio(1234567890123456780)},
        ValueCase{"0001234567890123456789", ratio(1234567890123456780)},
        ValueCase{"912.500000000000000001", ratio(1825, 2)},
        // 10^27 is the largest exact power of ten: one rounding.
        ValueCase{"123456789123456789E-27",
                  ratio(123456789123456789) / (ratio(1000000000000000000) * ratio(1000000000))}));

// FFFF and 8000 read as signed 16-bit values, and FFFFFFFF and 80000000 as signed 32-bit ones. A
// leading zero (0FFFF, 0FFFFFFFF) or more digits (10000, 100000000) keep the unsigned value. Bare
// & reads octal, as &O and &Q do, so &178 stops at the 8 and gives 15. A trailing % or & is
// ignored, and a form with no valid digit gives 0.
INSTANTIATE_TEST_SUITE_P(
    RadixForm, FieldValueTest,
    ::testing::Values(ValueCase{"&H38F", ratio(911)}, ValueCase{"&HFFFF", ratio(-1)},
                      ValueCase{"&H0FFFF", ratio(65535)}, ValueCase{"&h7fff", ratio(32767)},
                      ValueCase{"&H8000", ratio(-32768)}, ValueCase{"&H10000", ratio(65536)},
                      ValueCase{"&HFFFFFFFF", ratio(-1)}, ValueCase{"&H80000000", ratio(-2147483648)},
                      ValueCase{"&H0FFFFFFFF", ratio(4294967295)},
                      ValueCase{"&H100000000", ratio(4294967296)}, ValueCase{"&B101", ratio(5)},
                      ValueCase{"&b1111111111111111", ratio(-1)}, ValueCase{"&O17", ratio(15)},
                      ValueCase{"&q17", ratio(15)}, ValueCase{"&17", ratio(15)}, ValueCase{"&178", ratio(15)},
                      ValueCase{"&HFF%", ratio(255)}, ValueCase{"&HFF&", ratio(255)},
                      ValueCase{"&8", ratio(0)}, ValueCase{"&H", ratio(0)}, ValueCase{"&", ratio(0)},
                      ValueCase{"&X1", ratio(0)}, ValueCase{"&HG1", ratio(0)}));

// Exponents far past the range keep their sign and order instead of wrapping. 1E5000 stays above
// every 64-bit integer and 1E-4000 stays a tiny positive number. Stored as 32-bit integers, the
// huge ones give the minimum while -1E-5000 gives 0.
TEST(FieldValueTest, ExponentsFarOutStayFarOut) {
    const ExtendedReal int64Max(std::numeric_limits<std::int64_t>::max());
    EXPECT_GT(fieldValue("1E5000"), int64Max);
    EXPECT_GT(fieldValue("1E28"), fieldValue("9.99999999999999999E27"));
    EXPECT_LT(fieldValue("-1E5000"), -int64Max);
    EXPECT_GT(fieldValue("1E-4000"), ExtendedReal());
    EXPECT_LT(fieldValue("1E-4000"), fieldValue("1E-3999"));
    EXPECT_EQ(fieldValue("1E-5000"), ExtendedReal());  // below the smallest subnormal
    EXPECT_EQ(fieldValue("0E5000"), ExtendedReal());
    EXPECT_EQ(toInt32(fieldValue("1E999999999999")), int32Min);
    EXPECT_EQ(toInt32(fieldValue("-1E5000")), int32Min);
    EXPECT_EQ(toInt32(fieldValue("-1E-5000")), 0);
}

// A value and the 32-bit integer toInt32 must store for it.
struct StoreCase {
    ExtendedReal value;
    std::int32_t stored;
};

class ToInt32Test : public ::testing::TestWithParam<StoreCase> {};

TEST_P(ToInt32Test, RoundsHalvesToEvenAndMapsOutOfRangeToTheMinimum) {
    EXPECT_EQ(toInt32(GetParam().value), GetParam().stored) << "value: " << GetParam().value.toDouble();
}

INSTANTIATE_TEST_SUITE_P(
    Values, ToInt32Test,
    ::testing::Values(StoreCase{ratio(1823, 2), 912}, StoreCase{ratio(1825, 2), 912},
                      StoreCase{ratio(9114, 10), 911}, StoreCase{ratio(9116, 10), 912},
                      StoreCase{ratio(-1, 2), 0}, StoreCase{ratio(-3, 2), -2}, StoreCase{ratio(-5, 2), -2},
                      StoreCase{ratio(49999999999999999, 100000000000000000), 0},
                      StoreCase{ratio(2147483647), int32Max}, StoreCase{ratio(21474836474, 10), int32Max},
                      StoreCase{ratio(4294967295, 2), int32Min}, StoreCase{ratio(2147483648), int32Min},
                      StoreCase{ratio(-2147483648), int32Min}, StoreCase{ratio(-4294967297, 2), int32Min},
                      StoreCase{ratio(-4294967295, 2), int32Min},
                      StoreCase{ratio(-4294967293, 2), -2147483646},
                      StoreCase{ExtendedReal::fromDouble(1e20), int32Min},
                      StoreCase{ExtendedReal::fromDouble(-1e300), int32Min}));

TEST(StoredFieldTest, EighteenDigitsDecideTheRounding) {
    // 0.4999...9 with 20 nines keeps 18 of them and stays below one half.
    EXPECT_EQ(toInt32(fieldValue("0.49999999999999999999")), 0);
    // Ten integer digits and eight fraction digits make 18, all kept, so the value stays under the
    // half and rounds to the maximum.
    EXPECT_EQ(toInt32(fieldValue("2147483647.49999999")), int32Max);
    // A true half rounds to the even 2147483648, one past the maximum, so the minimum is stored.
    EXPECT_EQ(toInt32(fieldValue("2147483647.5")), int32Min);
    EXPECT_EQ(toInt32(fieldValue("-2147483648.5")), int32Min);
    // Beyond 18 digits the rest count as zeros, but the value stays near 1.2E19, far out of range.
    EXPECT_EQ(toInt32(fieldValue("12345678901234567890")), int32Min);
    EXPECT_EQ(toInt32(fieldValue("&H100000000")), int32Min);
    EXPECT_EQ(toInt32(fieldValue("&H7FFFFFFF")), int32Max);
}

// Texts of 200 to 255 characters still convert. Leading zeros are not among the 18 counted digits,
// so 200 zeros and a 7 give 7. 255 nines, or 200 binary or hex digits, pass the range and store
// the minimum.
TEST(StoredFieldTest, LongTextNeverFails) {
    EXPECT_EQ(toInt32(fieldValue(std::string(255, '9'))), int32Min);
    EXPECT_EQ(toInt32(fieldValue("0." + std::string(250, '0') + "5")), 0);
    EXPECT_EQ(toInt32(fieldValue(std::string(200, '0') + "7")), 7);
    EXPECT_EQ(toInt32(fieldValue("&B" + std::string(200, '1'))), int32Min);
    EXPECT_EQ(toInt32(fieldValue("&H" + std::string(200, 'F'))), int32Min);
}

// The integer path the reader stores fields by gives what rounding the
// field's value gives, for the forms near every rounding and range edge and
// for random texts of the characters that matter.
TEST(StoredFieldTest, IntegersAloneGiveTheStoredValueOfTheFieldValue) {
    // Fixed texts at each edge: signs alone, halves either side of zero, the ends of the 32-bit
    // range, exponents that reach or leave it, and radix forms that wrap.
    std::vector<std::string> texts = {"",
                                      "-",
                                      "+",
                                      ".",
                                      "0",
                                      "-0",
                                      "911",
                                      "037",
                                      "+911",
                                      "-5",
                                      "911.5",
                                      "912.5",
                                      "-0.5",
                                      "0.5",
                                      "1.5",
                                      "9.11E2",
                                      "12abc",
                                      "9-1-1",
                                      "0.49999999999999999999",
                                      "0.500000000000000001",
                                      "2147483647.49999999",
                                      "2147483647.5",
                                      "-2147483648.5",
                                      "-2147483648.4",
                                      "2147483648",
                                      "-2147483648",
                                      "12345678901234567890",
                                      "1e10",
                                      "1e9",
                                      "2.147483647e9",
                                      "-2.147483648E9",
                                      "5e-1",
                                      "25e-1",
                                      "35d-1",
                                      "1e-19",
                                      "9e-19",
                                      "5000000000000000000e-19",
                                      "123456789012345678.5",
                                      "1e1000000000",
                                      "1e-1000000000",
                                      "&H38F",
                                      "&HFFFF",
                                      "&H0FFFF",
                                      "&H8000",
                                      "&H7FFF",
                                      "&H80000000",
                                      "&HFFFFFFFF",
                                      "&H0FFFFFFFF",
                                      "&H100000000",
                                      "&H7FFFFFFF",
                                      "&B1111",
                                      "&O777",
                                      "&Q17",
                                      "&17",
                                      "&9",
                                      "&",
                                      "&H",
                                      "&HG",
                                      "&h1f%",
                                      "&" + std::string(40, '7'),
                                      std::string(255, '9')};
    std::mt19937 random(1337);
    // Zeros, 5 and 9 appear more than once in the alphabet. Random texts therefore meet leading
    // zeros, halves and runs of nines more often, along with signs, points, exponent letters and
    // radix prefixes.
    const std::string alphabet = "0123456789000059.+-eEdD&HhBbOoQq%F";
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const auto length = random() % 24;
        for (unsigned k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        // Any text where the integer path and the rounded field value differ stops the test and
        // names the text.
        ASSERT_EQ(storedFieldValue(text), toInt32(fieldValue(text))) << text;
    }
}

}  // namespace
}  // namespace kelvodrum
