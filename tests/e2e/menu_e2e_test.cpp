// The main menu as a user sees it: the real program in a pseudo-terminal.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/detached_run.h"
#include "support/placed_text.h"
#include "support/pty_session.h"

namespace kelvodrum::e2e {
namespace {

using namespace std::chrono_literals;
using testing::biosColour;
using testing::describeTerminalSettings;
using testing::DetachedRun;
using testing::ExitStatus;
using testing::kelvodrumBinary;
using testing::PlacedText;
using testing::PtySession;
using testing::repeated;
using testing::runWithoutTerminal;
using testing::sameTerminalSettings;
using testing::ScreenCell;

const std::vector<PlacedText>& menuTexts() {
    // Row 1 is left out because only its ends are fixed; menuShown and the notice check test it
    // separately.
    static const std::vector<PlacedText> texts = {
        {2, 5, "°° Kelvodrum.EXE, version 1.1, October 2002 (2 WE) - 32bit DOS °"},
        {4, 10, "This program simulates random pick-3 combinations"},
        {5, 10, "for each day of the year, in a continuous cycle."},
        {6, 10, "Then the program checks if a combination is equal to"},
        {7, 10, "its corresponding date in the American format."},
        {9, 10, "Inspired by the New York lottery drawing 9,1,1 on"},
        {10, 10, "September 11, 2002 (date expressed as 9/11)."},
        {15, 16, "╒" + repeated("═", 33) + "╕"},
        {16, 16, "│  Select your choice:            │"},
        {17, 16, "╞" + repeated("═", 33) + "╡"},
        {18, 16, "│  <G> Generate dates and pick-3  │"},
        {19, 16, "╞" + repeated("═", 33) + "╡"},
        {20, 16, "│  <C> Check for dates = pick-3   │"},
        {21, 16, "╞" + repeated("═", 33) + "╡"},
        {22, 16, "│  <X> Exit Program               │"},
        {23, 16, "╘" + repeated("═", 33) + "╛"},
    };
    return texts;
}

// The menu as the terminal shows it, whole; the echo cell is blank.
bool menuShown(const PtySession& session) {
    for (const auto& [row, column, text] : menuTexts()) {
        if (!session.showsText(row, column, text)) return false;
    }
    // Row 1's degree sign and blank, then two blanks at 16,44, where a key's echo goes.
    return session.showsText(1, 5, "° ") && session.showsText(16, 44, "  ");
}

::testing::AssertionResult waitForMenu(PtySession& session) {
    // Polls until menuShown holds; the text names what was awaited when it never does.
    return session.waitFor([&] { return menuShown(session); }, "the whole main menu");
}

::testing::AssertionResult handedBack(PtySession& session) {
    // With no settings captured after the exit there is nothing to compare.
    if (!session.termiosAfterExit())
        return ::testing::AssertionFailure() << "no terminal settings after exit";
    if (!sameTerminalSettings(session.termiosBefore(), *session.termiosAfterExit())) {
        return ::testing::AssertionFailure()
               << "input mode not restored\n  before: " << describeTerminalSettings(session.termiosBefore())
               << "\n  after:  " << describeTerminalSettings(*session.termiosAfterExit());
    }
    if (!session.cursorVisible()) return ::testing::AssertionFailure() << "cursor left hidden";
    // What the shell writes next must come out in the terminal's own colours
    // and wrap at the end of the line as usual.
    session.emulate("\r" + std::string(static_cast<std::size_t>(session.columns()), 'a') + "b");
    ScreenCell wrapped = session.cell(session.cursorRow(), 1);
    if (wrapped.glyph != U'b') {
        return ::testing::AssertionFailure() << "autowrap left off\n" << session.screenDump();
    }
    // -1 on both sides stands for the terminal's own colours; any other value is a colour the
    // program left set.
    if (wrapped.foreground != -1 || wrapped.background != -1) {
        return ::testing::AssertionFailure()
               << "colours left set: " << wrapped.foreground << " on " << wrapped.background << "\n"
               << session.screenDump();
    }
    return ::testing::AssertionSuccess();
}

class MainMenu : public ::testing::Test {
protected:
    // Every MainMenu test starts at the full menu; if it never appears, the assertion stops the
    // test before its body runs.
    void SetUp() override { ASSERT_TRUE(waitForMenu(session)); }

    PtySession session;
};

TEST_F(MainMenu, ShowsEveryTextAtItsPlaceYellowOnGreen) {
    for (const auto& [row, column, text] : menuTexts()) {
        EXPECT_TRUE(session.showsText(row, column, text)) << "row " << row << "\n" << session.screenDump();
    }
    // The maker's notice: a degree sign, a blank, the text, a blank and a
    // degree sign, ending by column 80.
    std::u32string notice;
    // Collects row 1's glyphs from column 5 to column 80 to find where the notice ends.
    for (int column = 5; column <= 80; ++column) notice += session.cell(1, column).glyph;
    std::size_t last = notice.find_last_not_of(U' ');
    ASSERT_NE(last, std::u32string::npos);
    // There is text between the two degree signs.
    EXPECT_GT(last, 3u) << session.rowText(1);
    EXPECT_EQ(notice[0], U'°');
    EXPECT_EQ(notice[1], U' ');
    EXPECT_EQ(notice[last], U'°') << session.rowText(1);
    EXPECT_EQ(notice[last - 1], U' ') << session.rowText(1);
    EXPECT_NE(notice[2], U' ') << session.rowText(1);

    // Nothing but blanks around the texts, and every cell 14 on 2.
    for (int row : {3, 8, 11, 12, 13, 14, 24, 25}) {
        EXPECT_EQ(session.rowText(row), std::string(80, ' ')) << "row " << row;
    }
    // Every cell, blanks included, is BIOS colour 14 on 2.
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            ScreenCell cell = session.cell(row, column);
            ASSERT_EQ(biosColour(cell.foreground), 14) << "row " << row << ", column " << column;
            ASSERT_EQ(biosColour(cell.background), 2) << "row " << row << ", column " << column;
        }
    }
    // The cursor stays hidden, no alert sounds, and nothing scrolls off.
    EXPECT_FALSE(session.cursorVisible());
    EXPECT_EQ(session.bellCount(), 0);
    EXPECT_EQ(session.scrolledOffRows(), 0);
}

TEST_F(MainMenu, LowerCaseGIsEchoedAsCapitalG) {
    session.send("g");
    // GENERATE's first screen may replace the echo at once: look through
    // everything the terminal went through.
    EXPECT_TRUE(session.waitFor([&] { return session.everShowed(16, 44, "G"); }, "the echoed G"));
    // A lower-case g must never have shown, not even briefly.
    EXPECT_FALSE(session.everShowed(16, 44, "g"));
}

struct RejectedKey {
    const char* name;
    std::string bytes;
    std::string echo;  // at row 16, column 44
};

TEST_F(MainMenu, KeysThatAreNoChoiceAreEchoedThenBeepAndRedraw) {
    // Extended keys are echoed as a blank followed by the character of their scan code; other keys
    // as the glyph for their code.
    const std::vector<RejectedKey> keys = {
        {"q", "q", "Q"},          {"F10", "\033[21~", " D"},  // extended key: a blank and scan code 68
        {"Alt+X", "\033x", " -"},                             // extended key 0, 45: must not exit
        {"Enter", "\r", "♪"},                                 // code 13 shown as its glyph
        {"Ctrl+C", "\x03", "♥"},                              // an ordinary key, code 3
        {"Esc", "\033", "←"},                                 // a lone Esc, code 27
        {"digit", "1", "1"},
    };
    int bells = 0;
    for (const RejectedKey& key : keys) {
        SCOPED_TRACE(key.name);
        session.send(key.bytes);
        // bells counts the alerts so far; each key must add exactly one.
        ++bells;
        // Waits for the alert and the redrawn menu together, since the redraw wipes the echo.
        ASSERT_TRUE(session.waitFor([&] { return session.bellCount() == bells && menuShown(session); },
                                    "the alert and a fresh menu"));
        // everShowed, because the redraw has already blanked the echo cell.
        EXPECT_TRUE(session.everShowed(16, 44, key.echo));
        // Alt+X, Ctrl+C and Esc must not end the program.
        EXPECT_TRUE(session.running());
    }
    EXPECT_FALSE(session.cursorVisible());
    EXPECT_EQ(session.scrolledOffRows(), 0);
}

TEST_F(MainMenu, KeysTypedWithARejectedKeyAreDiscardedAtTheRedraw) {
    // Both keys in one write, so the x arrives before the q is answered.
    session.send("qx");
    ASSERT_TRUE(session.waitFor([&] { return session.bellCount() == 1 && menuShown(session); },
                                "the alert and a fresh menu"));
    // Gives the program time to act on the x if it had been read.
    session.pump(300ms);
    ASSERT_TRUE(session.running()) << "the x typed with the q chose Exit";
    EXPECT_EQ(session.bellCount(), 1);
    // The x was never echoed, so it was dropped rather than read late.
    EXPECT_FALSE(session.everShowed(16, 44, "X"));

    session.send("x");
    EXPECT_TRUE(session.waitExit().exitedWith(0));
}

TEST_F(MainMenu, XEndsWithStatusZeroLeavingTheMenuAndTheEcho) {
    session.send("x");
    ExitStatus status = session.waitExit();
    ASSERT_TRUE(status.exitedWith(0)) << status.describe() << "\n" << session.screenDump();
    // Every text but row 16 stays on screen after the exit.
    for (const auto& [row, column, text] : menuTexts()) {
        if (row != 16) {
            EXPECT_TRUE(session.showsText(row, column, text)) << session.screenDump();
        }
    }
    // Row 16 keeps the X echoed at column 44.
    EXPECT_TRUE(session.showsText(16, 16, "│  Select your choice:      X     │")) << session.screenDump();
    EXPECT_EQ(session.bellCount(), 0);
    EXPECT_EQ(session.scrolledOffRows(), 0);
    // The shell's prompt comes below the menu.
    EXPECT_EQ(session.cursorRow(), 24);
    EXPECT_EQ(session.cursorColumn(), 1);
    EXPECT_TRUE(handedBack(session));
}

struct Ending {
    const char* name;
    std::string keys;  // typed, or empty to send the signal
    int signal;
};

TEST(MainMenuEndings, EveryWayOutHandsTheTerminalBack) {
    const std::vector<Ending> endings = {
        {"Ctrl+\\", "\x1c", SIGQUIT},
        {"SIGTERM", "", SIGTERM},
        {"SIGINT", "", SIGINT},
        {"SIGHUP", "", SIGHUP},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        PtySession session;
        ASSERT_TRUE(waitForMenu(session));
        if (ending.keys.empty()) {
            session.kill(ending.signal);
        } else {
            session.send(ending.keys);
        }
        ExitStatus status = session.waitExit();
        // 128 plus the signal is how a shell reports death by that signal, so the program must end
        // by the signal it received, after handing the terminal back.
        EXPECT_EQ(status.shellStatus(), 128 + ending.signal) << status.describe();
        // SIGQUIT dumps core by default; here no core may be left.
        EXPECT_FALSE(status.coreDumped);
        // The frame's bottom stays on screen.
        EXPECT_TRUE(session.showsText(23, 16, menuTexts().back().text)) << session.screenDump();
        EXPECT_EQ(session.scrolledOffRows(), 0);
        EXPECT_TRUE(handedBack(session));
    }
}

TEST(MainMenuWithoutTerminal, SaysSoInOneLineAndEndsWithStatusOne) {
    // The binary with no arguments and no terminal.
    DetachedRun run = runWithoutTerminal(kelvodrumBinary());
    EXPECT_TRUE(run.status.exitedWith(1)) << run.status.describe();
    EXPECT_EQ(run.standardOutput, "");
    ASSERT_FALSE(run.standardError.empty());
    // Exactly one line: the only newline is the last byte.
    EXPECT_EQ(run.standardError.find('\n'), run.standardError.size() - 1) << run.standardError;
    EXPECT_EQ(run.standardError.find('\033'), std::string::npos) << "escape sequences sent to a non-terminal";
}

TEST_F(MainMenu, ResizingTheTerminalRedrawsTheMenu) {
    // A terminal may lose its contents when resized; wipe the emulator's
    // screen so that only a redraw can bring the menu back.
    session.emulate("\033[H\033[2J");
    ASSERT_FALSE(menuShown(session));
    // The new size gives the program a reason to redraw.
    session.resize(30, 100);
    ASSERT_TRUE(waitForMenu(session));
    EXPECT_TRUE(session.running());
    EXPECT_EQ(session.bellCount(), 0);
}

TEST_F(MainMenu, ContinuingAfterAStopRedrawsAndTakesKeysAgain) {
    // Stops the program, then wipes the screen while it is stopped, so only a redraw on SIGCONT
    // can bring the menu back.
    session.kill(SIGTSTP);
    session.pump(100ms);
    session.emulate("\033[H\033[2J");
    session.kill(SIGCONT);
    ASSERT_TRUE(waitForMenu(session));
    // One key, no Enter: the input mode is set again.
    session.send("x");
    ExitStatus status = session.waitExit();
    EXPECT_TRUE(status.exitedWith(0)) << status.describe() << "\n" << session.screenDump();
    // The terminal settings set again after the stop are still undone at the exit.
    EXPECT_TRUE(handedBack(session));
}

}  // namespace
}  // namespace kelvodrum::e2e
