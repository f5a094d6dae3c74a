/*
 * Tests shownName, which leaves printable UTF-8 names as they are and writes any other name in a
 * shell form: printable runs in single quotes and other bytes in $'...' escapes, with bytes
 * outside valid UTF-8 given in octal. quotedText always gives one quoted shell word, even for
 * ordinary text.
 */
#include "shell/shown_name.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvodrum {
namespace {

using namespace std::string_literals;

TEST(ShownNameTest, PrintableNamesStayAsTheyAreAndOthersTakeTheShellForm) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"Kelvodrum.DAT", "Kelvodrum.DAT"},
        {"my draws 2024.dat", "my draws 2024.dat"},
        {"M\xC3\xA4rz.dat", "M\xC3\xA4rz.dat"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.dat", "\xE6\x97\xA5\xE6\x9C\xAC.dat"},
        {"\xF0\x9F\x8E\xB2", "\xF0\x9F\x8E\xB2"},
        {"a\033]0;pwned\007b", "'a'$'\\033'']0;pwned'$'\\a''b'"},
        {"g\033[2J", "'g'$'\\033''[2J'"},
        {"line\nbreak", "'line'$'\\n''break'"},
        {"\t\r\b\f\v", "$'\\t\\r\\b\\f\\v'"},
        {"del\x7f", "'del'$'\\177'"},
        {"it's\n", "'it'\\''s'$'\\n'"},
        // Not UTF-8: a Latin-1 byte, a cut sequence, an overlong form, a
        // surrogate, a C1 control.
        {"M\xE4rz", "'M'$'\\344''rz'"},
        {"\xC3", "$'\\303'"},
        {"\xC0\xAF", "$'\\300\\257'"},
        {"\xED\xA0\x80", "$'\\355\\240\\200'"},
        {"\xC2\x9B"
         "2J",
         "$'\\302\\233''2J'"},
        {"\0x"s, "$'\\000''x'"},
    };
    // The expected form is streamed with a failure so that the failing case can be told apart.
    for (const auto& c : cases) EXPECT_EQ(shownName(c.name), c.shown) << c.shown;
}

// An empty text still gives '' and a lone quote gives \' with no empty quotes around it; a quote
// inside the text closes the quoting, is escaped, and reopens it.
TEST(ShownNameTest, QuotedTextIsAlwaysOneShellWord) {
    EXPECT_EQ(quotedText("--frobnicate"), "'--frobnicate'");
    EXPECT_EQ(quotedText(""), "''");
    EXPECT_EQ(quotedText("it's"), "'it'\\''s'");
    EXPECT_EQ(quotedText("'"), "\\'");
    EXPECT_EQ(quotedText("x\033y"), "'x'$'\\033''y'");
}

}  // namespace
}  // namespace kelvodrum
