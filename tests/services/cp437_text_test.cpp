/*
 * Checks toUpper: ASCII letters and seven code-page letters are raised, while every other byte
 * passes unchanged. That includes bytes already upper case, NUL, and the empty text.
 */
#include "services/cp437_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvodrum {
namespace {

// A two-byte text led by NUL, expected back unchanged.
const std::string f10{'\0', 68};

TEST(ToUpper, UpperCasesLettersAndTheSevenCodePageLetters) {
    struct Case {
        std::string text;
        std::string upper;
    };
    const Case cases[] = {
        {"\x61\x84\x32", "\x41\x8e\x32"},  // 97, 132, 50 -> 65, 142, 50
        {"az", "AZ"},
        {"AZ@[`{", "AZ@[`{"},
        {"\x94\x81\x82\xa4\x86\x87", "\x99\x9a\x90\xa5\x8f\x80"},
        {"\x8e\x99\x9a\x90\xa5\x8f\x80\xa0\xff", "\x8e\x99\x9a\x90\xa5\x8f\x80\xa0\xff"},
        {f10, f10},
        {std::string{'\0', 'a'}, std::string{'\0', 'A'}},  // the second byte of an extended key too
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(toUpper(c.text), c.upper) << c.text;
}

}  // namespace
}  // namespace kelvodrum
