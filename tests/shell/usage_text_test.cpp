#include "shell/usage_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace kelvodrum {
namespace {

TEST(VersionTextTest, CopyrightAndLicenceAsGnuProgramsPrintThem) {
    const std::string text = versionText();
    // The first capture group holds the year and the holders, for the check against LICENSE.
    std::smatch parts;
    ASSERT_TRUE(
        std::regex_match(text, parts,
                         std::regex("kelvodrum [0-9]+\\.[0-9]+\\.[0-9]+\n"
                                    "Copyright \\(C\\) ([0-9]{4} [^\n]+)\n"
                                    "License MIT: <https://[^\n]+>\\.\n"
                                    "This is free software: you are free to change and redistribute it\\.\n"
                                    "There is NO WARRANTY, to the extent permitted by law\\.\n")))
        << text;

    // The year and the holders are those of the licence the sources carry.
    std::ifstream licence(KELVODRUM_SOURCE_DIR "/LICENSE");
    // The whole licence is read into a string; if the file cannot be opened it stays empty and the
    // check below fails.
    std::stringstream licenceText;
    licenceText << licence.rdbuf();
    // The version text writes (C) and the licence (c), so only the year and holders are carried
    // over.
    EXPECT_NE(licenceText.str().find("\nCopyright (c) " + parts[1].str() + "\n"), std::string::npos)
        << "LICENSE does not say: Copyright (c) " << parts[1];
}

}  // namespace
}  // namespace kelvodrum
