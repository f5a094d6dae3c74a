/*
 * Checks the escape sequences that move the terminal's pen from one colour attribute to another.
 * Each case starts from an empty string, so the result is exactly what appendSgr adds. When the
 * old attribute is unknown, the sequence resets with 0 and names both colours; otherwise it names
 * only the fields that changed, and nothing at all when none did. The eight-colour cases expect
 * bright colours to be made with 1 for the foreground and 5 for the background, on top of the base
 * colour.
 */
#include "console/terminal/sgr.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvodrum {
namespace {

struct SgrCase {
    const char* what;
    ColourDepth depth;
    // nullopt means the pen's current attribute is not known, so the expected bytes begin with a
    // reset.
    std::optional<std::uint8_t> from;
    std::uint8_t to;
    std::string bytes;
};

// Packs the foreground into the low four bits and the background into the high four; for example,
// attribute(14, 2) is 14 + 32 = 46.
constexpr std::uint8_t attribute(int foreground, int background) {
    return static_cast<std::uint8_t>(foreground + 16 * background);
}

TEST(Sgr, BringsThePenToTheAttributeNamingOnlyChangedFields) {
    const auto sixteen = ColourDepth::sixteen;
    const auto eight = ColourDepth::eight;
    const SgrCase cases[] = {
        {"yellow on green from unknown", sixteen, std::nullopt, attribute(14, 2), "\x1b[0;93;42m"},
        {"black on yellow from unknown", sixteen, std::nullopt, attribute(0, 14), "\x1b[0;30;103m"},
        {"light grey on black from unknown", sixteen, std::nullopt, attribute(7, 0), "\x1b[0;37;40m"},
        {"blue and red swap places", sixteen, std::nullopt, attribute(1, 4), "\x1b[0;34;41m"},
        {"cyan and brown", sixteen, std::nullopt, attribute(3, 6), "\x1b[0;36;43m"},
        {"bright blue on bright red", sixteen, std::nullopt, attribute(9, 12), "\x1b[0;94;101m"},
        {"same attribute", sixteen, attribute(14, 2), attribute(14, 2), ""},
        {"foreground only", sixteen, attribute(14, 2), attribute(0, 2), "\x1b[30m"},
        {"background only", sixteen, attribute(14, 2), attribute(14, 0), "\x1b[40m"},
        {"both", sixteen, attribute(0, 14), attribute(14, 0), "\x1b[93;40m"},
        {"linux: yellow on green", eight, std::nullopt, attribute(14, 2), "\x1b[0;1;33;42m"},
        {"linux: black on yellow", eight, std::nullopt, attribute(0, 14), "\x1b[0;5;30;43m"},
        {"linux: bright to dark foreground", eight, attribute(14, 0), attribute(6, 0), "\x1b[22m"},
        {"linux: dark to bright background", eight, attribute(7, 2), attribute(7, 10), "\x1b[5m"},
        {"linux: swap of the summary pair", eight, attribute(0, 14), attribute(14, 0), "\x1b[1;25;33;40m"},
    };
    // A new string for each case, because appendSgr appends, and leftover bytes from an earlier
    // case would spoil the comparison.
    for (const SgrCase& c : cases) {
        std::string out;
        appendSgr(out, c.from, c.to, c.depth);
        EXPECT_EQ(out, c.bytes) << c.what;
    }
}

// Every terminal type other than "linux", including one that names a 256-colour terminal, is
// expected to get sixteen colours.
TEST(Sgr, OnlyTheLinuxConsoleHasEightColours) {
    EXPECT_EQ(colourDepthForTerminalType("linux"), ColourDepth::eight);
    EXPECT_EQ(colourDepthForTerminalType("xterm-256color"), ColourDepth::sixteen);
    EXPECT_EQ(colourDepthForTerminalType(""), ColourDepth::sixteen);
}

}  // namespace
}  // namespace kelvodrum
