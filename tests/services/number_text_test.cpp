/*
 * Checks the text of a 32-bit integer: a sign position holding a blank or a minus, then the
 * digits, then one trailing blank, which numberString leaves off. Both limits of the type are
 * included.
 */
#include "services/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace kelvodrum {
namespace {

struct NumberCase {
    std::int32_t value;
    std::string text;
};

TEST(NumberText, SignPositionDigitsAndOneBlank) {
    const NumberCase cases[] = {
        {0, " 0 "},
        {7, " 7 "},
        {365, " 365 "},
        {1231, " 1231 "},
        {1000000000, " 1000000000 "},
        {std::numeric_limits<std::int32_t>::max(), " 2147483647 "},
        {-5, "-5 "},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numberText(c.value), c.text) << c.value;
        EXPECT_EQ(numberString(c.value), c.text.substr(0, c.text.size() - 1)) << c.value;
    }
}

// With the sign position blank for 0 to 9, the digit is the second and last character.
TEST(NumberText, DigitOfANumberStringFromItsSecondCharacter) {
    for (std::int32_t digit = 0; digit <= 9; ++digit) {
        EXPECT_EQ(numberString(digit).substr(1), std::string(1, static_cast<char>('0' + digit)));
    }
}

}  // namespace
}  // namespace kelvodrum
