// The program in a terminal that does not decode UTF-8 (a C locale) and in a
// dumb terminal: what reaches the terminal changes, the files do not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_output.h"
#include "support/placed_text.h"
#include "support/pty_session.h"
#include "support/screen_steps.h"
#include "support/temp_folder.h"

namespace kelvodrum::e2e {
namespace {

using testing::biosColour;
using testing::ExitStatus;
using testing::generateOneYear;
using testing::PlacedText;
using testing::PtySession;
using testing::PtySessionOptions;
using testing::repeated;
using testing::sameTerminalSettings;
using testing::ScreenCell;
using testing::TempFolder;
using testing::waitForMainMenu;

using testing::frozenNoon;

// The main menu as a terminal shows it from 7-bit bytes: degree signs as 'o',
// the double-line frame with single-line glyphs.
const std::vector<PlacedText>& sevenBitMenuTexts() {
    // Built once, on the first call, and kept; the reference returned stays valid for the whole
    // run.
    static const std::vector<PlacedText> texts = {
        {1, 5, "o Kelvodrum: pick-3 dates for the terminal, free under the MIT License o"},
        {2, 5, "oo Kelvodrum.EXE, version 1.1, October 2002 (2 WE) - 32bit DOS o"},
        {4, 10, "This program simulates random pick-3 combinations"},
        {5, 10, "for each day of the year, in a continuous cycle."},
        {6, 10, "Then the program checks if a combination is equal to"},
        {7, 10, "its corresponding date in the American format."},
        {9, 10, "Inspired by the New York lottery drawing 9,1,1 on"},
        {10, 10, "September 11, 2002 (date expressed as 9/11)."},
        {15, 16, "┌" + repeated("─", 33) + "┐"},
        {16, 16, "│  Select your choice:            │"},
        {17, 16, "├" + repeated("─", 33) + "┤"},
        {18, 16, "│  <G> Generate dates and pick-3  │"},
        {19, 16, "├" + repeated("─", 33) + "┤"},
        {20, 16, "│  <C> Check for dates = pick-3   │"},
        {21, 16, "├" + repeated("─", 33) + "┤"},
        {22, 16, "│  <X> Exit Program               │"},
        {23, 16, "└" + repeated("─", 33) + "┘"},
    };
    return texts;
}

// From the main menu: GENERATE for one cycle into the default file, back to
// the menu, then X. Returns the file's bytes.
std::string generateOneCycle(PtySession& session, const TempFolder& folder) {
    // An empty name takes the default file, Kelvodrum.DAT, which is read after the program exits.
    EXPECT_TRUE(generateOneYear(session, ""));
    // A cycle writes 365 combinations, one for each day.
    EXPECT_TRUE(session.showsText(11, 16, "   Combinations generated: 365 ")) << session.screenDump();
    session.send("n");
    EXPECT_TRUE(waitForMainMenu(session));
    session.send("x");
    const ExitStatus status = session.waitExit();
    EXPECT_TRUE(status.exitedWith(0)) << status.describe();
    // Read only after a clean exit, so the file is complete.
    return folder.read("Kelvodrum.DAT");
}

PtySessionOptions optionsFor(const std::string& locale, const TempFolder& folder) {
    PtySessionOptions options;
    options.locale = locale;
    options.workingDirectory = folder.root().string();
    // Both sessions see the same frozen clock, so the locale is the only setting that differs
    // between them.
    options.faketime = frozenNoon;
    return options;
}

TEST(CLocale, MenuAndGenerateReachTheTerminalAsSevenBitBytesAndTheFileIsTheSame) {
    TempFolder utf8Folder("kelvodrum-locale", TempFolder::Access::owner);
    PtySession utf8Session(optionsFor("C.UTF-8", utf8Folder));
    ASSERT_TRUE(waitForMainMenu(utf8Session));
    // The UTF-8 run gives the file that the C-locale run must match.
    const std::string utf8File = generateOneCycle(utf8Session, utf8Folder);

    TempFolder folder("kelvodrum-locale", TempFolder::Access::owner);
    PtySession session(optionsFor("C", folder));
    // Waits until every 7-bit text is on screen at once, not just the first to arrive.
    ASSERT_TRUE(session.waitFor(
        [&] {
            for (const auto& [row, column, text] : sevenBitMenuTexts()) {
                if (!session.showsText(row, column, text)) return false;
            }
            return true;
        },
        "the whole main menu in 7-bit form"))
        << session.screenDump();
    // Rows 1 to 23 must be BIOS colour 14 on 2, yellow on green, as in the UTF-8 menu.
    for (int row = 1; row <= 23; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const ScreenCell cell = session.cell(row, column);
            ASSERT_EQ(biosColour(cell.foreground), 14) << row << "," << column;
            ASSERT_EQ(biosColour(cell.background), 2) << row << "," << column;
        }
    }
    session.send("g");
    // GENERATE's name box, framed in single-line glyphs in the C locale too.
    ASSERT_TRUE(session.waitForText(20, 14, "┌" + repeated("─", 39) + "┐")) << session.screenDump();
    EXPECT_TRUE(session.showsText(21, 14, "│ Name the OUTPUT file                  │"))
        << session.screenDump();
    EXPECT_TRUE(session.showsText(12, 10, "*** The dates and pick-3 combinations are saved"))
        << session.screenDump();
    // Enter keeps the default name, and the keys lead to the summary box framed at row 10.
    session.send("\rx");
    ASSERT_TRUE(session.waitForText(10, 15, "┌" + repeated("─", 40) + "┐")) << session.screenDump();
    const ScreenCell corner = session.cell(10, 15);
    // BIOS colour 0 on 14: black on yellow, unlike the menu.
    EXPECT_EQ(biosColour(corner.foreground), 0);
    EXPECT_EQ(biosColour(corner.background), 14);
    session.send("n");
    // Index 8 is the frame's top at row 15, back on screen once the menu returns.
    ASSERT_TRUE(session.waitForText(15, 16, sevenBitMenuTexts()[8].text)) << session.screenDump();
    session.send("x");
    const ExitStatus status = session.waitExit();
    EXPECT_TRUE(status.exitedWith(0)) << status.describe();

    const std::string& bytes = session.transcript();
    // Every byte sent to the terminal is below 0x80, so nothing depends on the terminal decoding
    // UTF-8.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80) << "byte " << i << " of the terminal's input";
    }
    // The frames come from the terminal's line-drawing character set, chosen with ESC ( 0.
    EXPECT_NE(bytes.find("\x1b(0"), std::string::npos);
    // The last bytes put the terminal back: ASCII character set, default attributes, autowrap on,
    // cursor shown, cursor at row 24 column 1 and the screen below it cleared.
    EXPECT_TRUE(bytes.ends_with("\x1b(B\x1b[0m\x1b[?7h\x1b[?1036l\x1b[?7;1036r\x1b[?25h\x1b[24;1H\x1b[J"))
        << "the terminal is not handed back in ASCII";

    // The locale changes only what the terminal gets; the file is the same byte for byte.
    EXPECT_EQ(folder.read("Kelvodrum.DAT"), utf8File);
    EXPECT_EQ(utf8File.size(), 3742u);
}

TEST(DumbTerminal, GetsOneLineAndStatusOne) {
    PtySessionOptions options;
    options.term = "dumb";
    PtySession session(options);
    // No keys are sent; the program must end on its own.
    const ExitStatus status = session.waitExit();
    EXPECT_TRUE(status.exitedWith(1)) << status.describe();
    // One line on the terminal, and nothing else.
    EXPECT_EQ(session.transcript(),
              "kelvodrum needs a terminal: TERM is dumb, a terminal that cannot place the cursor; "
              "kelvodrum --help lists the commands that need no terminal\r\n");
    // Terminal settings after the exit must match those before, though no screen was ever drawn.
    EXPECT_TRUE(session.termiosAfterExit() &&
                sameTerminalSettings(session.termiosBefore(), *session.termiosAfterExit()));
}

}  // namespace
}  // namespace kelvodrum::e2e
