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

TEST(NumberText, DigitOfANumberStringFromItsSecondCharacter) {
    for (std::int32_t digit = 0; digit <= 9; ++digit) {
        EXPECT_EQ(numberString(digit).substr(1), std::string(1, static_cast<char>('0' + digit)));
    }
}

TEST(FormatUsing, LineNumberMaskRightAlignsInEightPlacesAndNeverCuts) {
    const NumberCase cases[] = {
        {1, "       1"},          {42, "      42"},
        {365, "     365"},        {0, "       0"},
        {12345678, "12345678"},   {99999999, "99999999"},
        {100000000, "100000000"}, {123456789, "123456789"},
        {-5, "      -5"},         {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatUsing("* ######", c.value), c.text) << c.value;
}

TEST(FormatUsing, FillCharacterAndTextAroundTheField) {
    EXPECT_EQ(formatUsing("*x###", 42), "xxx42");
    EXPECT_EQ(formatUsing("No. ### ok", 7), "No.   7 ok");
}

}  // namespace
}  // namespace kelvodrum
