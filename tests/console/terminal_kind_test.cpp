/*
 * Checks how the glyph set is chosen from a locale's codeset and from the user's locale, and how
 * the colour depth is chosen from the terminal type. The LcAll guard changes the process's LC_ALL
 * for one case at a time and puts it back when it is destroyed.
 */
#include "console/terminal/terminal_kind.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace kelvodrum {
namespace {

TEST(GlyphSet, OnlyAUtf8CodesetGetsUtf8) {
    // Upper or lower case, with or without the hyphen, all count as UTF-8.
    for (const char* codeset : {"UTF-8", "utf-8", "UTF8", "utf8"}) {
        EXPECT_EQ(glyphSetForCodeset(codeset), GlyphSet::utf8) << codeset;
    }
    // A wide Unicode codeset such as UTF-16 still gets seven-bit glyphs.
    for (const char* codeset :
         {"ANSI_X3.4-1968", "ISO-8859-1", "ISO-8859-15", "KOI8-R", "CP437", "UTF-16", ""}) {
        EXPECT_EQ(glyphSetForCodeset(codeset), GlyphSet::sevenBit) << codeset;
    }
}

// Sets LC_ALL for the test's life and puts the old value back afterwards.
class LcAll {
public:
    explicit LcAll(const char* value) {
        // old_ stays empty when LC_ALL was not set, so the destructor unsets it instead of setting
        // it to a value.
        if (const char* old = std::getenv("LC_ALL")) old_ = old;
        ::setenv("LC_ALL", value, 1);
    }
    ~LcAll() {
        if (old_) {
            ::setenv("LC_ALL", old_->c_str(), 1);
        } else {
            ::unsetenv("LC_ALL");
        }
    }
    // Copying is deleted so that only one object ever restores the old value.
    LcAll(const LcAll&) = delete;
    LcAll& operator=(const LcAll&) = delete;

private:
    std::optional<std::string> old_;
};

TEST(GlyphSet, TheUserLocaleDecides) {
    const std::pair<const char*, GlyphSet> cases[] = {
        {"C.UTF-8", GlyphSet::utf8},
        {"C", GlyphSet::sevenBit},
        {"POSIX", GlyphSet::sevenBit},
        {"xx_NOWHERE.UTF-8", GlyphSet::sevenBit},  // not installed: the C locale
    };
    for (const auto& [locale, expected] : cases) {
        // The guard is destroyed at the end of each pass, so every case starts from the original
        // LC_ALL.
        LcAll setting(locale);
        EXPECT_EQ(glyphSetOfUserLocale(), expected) << locale;
    }
}

TEST(ColourDepth, OnlyTheLinuxConsoleHasEightColours) {
    EXPECT_EQ(colourDepthForTerminalType("linux"), ColourDepth::eight);
    EXPECT_EQ(colourDepthForTerminalType("xterm-256color"), ColourDepth::sixteen);
    EXPECT_EQ(colourDepthForTerminalType(""), ColourDepth::sixteen);
}

}  // namespace
}  // namespace kelvodrum
