// How the program takes the terminal and hands it back, seen from a shell
// around it: what the terminal showed before is kept in its scrollback, the
// last screen stays with the terminal's default colours below it, the modes
// the program changes are saved and restored, and with no terminal at all the
// one line says where the commands are.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/detached_run.h"
#include "support/pty_session.h"

namespace kelvodrum::e2e {
namespace {

using namespace std::chrono_literals;
using testing::biosColour;
using testing::DetachedRun;
using testing::ExitStatus;
using testing::kelvodrumBinary;
using testing::PtySession;
using testing::PtySessionOptions;
using testing::runWithoutTerminal;

constexpr int green = 2;
const std::string menuBottom = "╘═════════════════════════════════╛";

// A shell that prints five lines, then becomes the program.
PtySessionOptions afterFiveLines(int rows, int columns) {
    PtySessionOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", "for i in 1 2 3 4 5; do echo \"earlier line $i\"; done; exec \"$0\"",
                         kelvodrumBinary()};
    options.rows = rows;
    options.columns = columns;
    return options;
}

TEST(TerminalHandover, EarlierLinesAreInTheScrollbackAndTheRowsBelowTheLastScreenInDefaultColours) {
    for (const auto& [rows, columns] : {std::pair{25, 80}, {43, 132}}) {
        SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
        PtySession session(afterFiveLines(rows, columns));
        ASSERT_TRUE(session.waitForText(23, 16, menuBottom));
        // The earlier lines went into the scrollback before the first frame.
        const std::vector<std::string> earlier = {"earlier line 1", "earlier line 2", "earlier line 3",
                                                  "earlier line 4", "earlier line 5"};
        EXPECT_EQ(session.scrollback(), earlier);

        session.send("x");
        const ExitStatus status = session.waitExit();
        ASSERT_TRUE(status.exitedWith(0)) << status.describe();
        EXPECT_EQ(session.scrollback(), earlier);
        // The last screen stays, and below it the terminal's own colours.
        EXPECT_TRUE(session.showsText(23, 16, menuBottom)) << session.screenDump();
        EXPECT_EQ(biosColour(session.cell(23, 1).background), green);
        EXPECT_EQ(biosColour(session.cell(23, columns).background), green);
        for (int row = 24; row <= rows; ++row) {
            for (int column = 1; column <= columns; ++column) {
                const testing::ScreenCell cell = session.cell(row, column);
                ASSERT_EQ(cell.background, -1) << row << "," << column << "\n" << session.screenDump();
                ASSERT_EQ(cell.glyph, U' ') << row << "," << column;
            }
        }
        EXPECT_EQ(session.cursorRow(), 24);
        EXPECT_EQ(session.cursorColumn(), 1);
        // The shell's next line comes out in the terminal's own colours.
        session.emulate("$ ls\r\n");
        EXPECT_EQ(session.cell(24, 1).background, -1);
        EXPECT_EQ(session.cell(25, 1).background, -1);
    }
}

TEST(TerminalHandover, ModesAreSavedBeforeTheyChangeAndRestoredOnEveryWayOut) {
    const std::string save = "\x1b[?7;1036s";
    const std::string change = "\x1b[?7l\x1b[?1036h";
    const std::string restore = "\x1b[?7h\x1b[?1036l\x1b[?7;1036r";
    for (const std::string& wayOut : {std::string("x"), std::string("\x1c")}) {
        PtySession session;
        ASSERT_TRUE(session.waitForText(23, 16, menuBottom));
        const std::string& bytes = session.transcript();
        const std::size_t saved = bytes.find(save);
        ASSERT_NE(saved, std::string::npos);
        EXPECT_EQ(bytes.find(change), saved + save.size());
        EXPECT_LT(saved, bytes.find("╘")) << "a frame went out before the modes were saved";
        EXPECT_EQ(bytes.find(restore), std::string::npos);
        const std::size_t shown = bytes.size();

        session.send(wayOut);
        session.waitExit();
        EXPECT_NE(session.transcript().find(restore, shown), std::string::npos);
    }
}

TEST(TerminalHandover, WithoutATerminalTheOneLineNamesTheHelpThatListsTheCommands) {
    const DetachedRun run = runWithoutTerminal(kelvodrumBinary());
    EXPECT_TRUE(run.status.exitedWith(1)) << run.status.describe();
    EXPECT_EQ(run.standardError,
              "kelvodrum needs a terminal: no terminal found on standard output, standard error or /dev/tty; "
              "kelvodrum --help lists the commands that need no terminal\n");

    PtySessionOptions help;
    help.arguments = {"--help"};
    const DetachedRun helped = runWithoutTerminal(help);
    EXPECT_TRUE(helped.status.exitedWith(0)) << helped.status.describe();
    EXPECT_NE(helped.standardOutput.find("generate"), std::string::npos) << helped.standardOutput;
    EXPECT_NE(helped.standardOutput.find("check"), std::string::npos) << helped.standardOutput;
}

}  // namespace
}  // namespace kelvodrum::e2e
