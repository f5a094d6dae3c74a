// Ctrl+Z, the terminal's suspend key: from a job-control shell it stops the
// program with the terminal handed back, and `fg` brings the page back whole;
// without job control it does nothing.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "support/expected_output.h"
#include "support/job_shell.h"
#include "support/process_status.h"
#include "support/pty_session.h"
#include "support/screen_steps.h"
#include "support/temp_folder.h"

namespace kelvodrum::e2e {
namespace {

using namespace std::chrono_literals;
using testing::biosColour;
using testing::ExitStatus;
using testing::JobShell;
using testing::openGenerate;
using testing::processIsStopped;
using testing::PtySession;
using testing::PtySessionOptions;
using testing::sameTerminalSettings;
using testing::TempFolder;
using testing::waitForGenerateSummary;

constexpr int green = 2;
const std::string ctrlZ = "\x1a";

bool menuShown(const PtySession& terminal) {
    return terminal.showsText(4, 10, "This program simulates random pick-3 combinations") &&
           terminal.showsText(22, 16, "│  <X> Exit Program               │") &&
           terminal.showsText(23, 16, "╘═════════════════════════════════╛");
}

// Waits until the shell's job has stopped and the shell has said so.
::testing::AssertionResult waitForStop(JobShell& shell) {
    PtySession& terminal = shell.terminal();
    return terminal.waitFor(
        [&] {
            const std::optional<pid_t> job = shell.job();
            return job && processIsStopped(*job) &&
                   terminal.screenText().find("Stopped") != std::string::npos;
        },
        "the job stopped and the shell's report");
}

// What a stop must leave: the shell's own mode, the cursor shown, and the
// shell's report in the terminal's default colours.
::testing::AssertionResult handedBackToTheShell(PtySession& terminal, const termios& shellMode) {
    const std::optional<termios> now = terminal.termiosNow();
    if (!now || !sameTerminalSettings(*now, shellMode)) {
        return ::testing::AssertionFailure() << "the shell's mode was not given back";
    }
    if (!terminal.cursorVisible()) return ::testing::AssertionFailure() << "the cursor is hidden";
    for (int row = 1; row <= terminal.rows(); ++row) {
        const std::size_t column = terminal.rowText(row).find("Stopped");
        if (column == std::string::npos) continue;
        const testing::ScreenCell cell = terminal.cell(row, static_cast<int>(column) + 1);
        if (cell.background != -1 || cell.foreground != -1) {
            return ::testing::AssertionFailure() << "the shell's report is in the page's colours\n"
                                                 << terminal.screenDump();
        }
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no report of the stop\n" << terminal.screenDump();
}

// `fg` at the prompt, after the terminal lost what it showed: only a redraw
// of the whole page brings `shown` back.
::testing::AssertionResult continueInTheForeground(JobShell& shell, const std::function<bool()>& shown) {
    PtySession& terminal = shell.terminal();
    terminal.emulate("\x1b[H\x1b[2J");
    shell.type("fg");
    auto redrawn = terminal.waitFor(shown, "the page redrawn after fg");
    if (!redrawn) return redrawn;
    const std::optional<pid_t> job = shell.job();
    if (!job || processIsStopped(*job)) return ::testing::AssertionFailure() << "the job did not continue";
    const std::optional<termios> mode = terminal.termiosNow();
    if (!mode || (mode->c_lflag & (ECHO | ICANON)) != 0) {
        return ::testing::AssertionFailure() << "the keyboard mode was not set again";
    }
    return ::testing::AssertionSuccess();
}

TEST(Suspend, CtrlZAtTheMenuStopsTheProgramAndFgRedrawsIt) {
    JobShell shell;
    PtySession& terminal = shell.terminal();
    const termios shellMode = *terminal.termiosNow();
    shell.startProgram();
    ASSERT_TRUE(terminal.waitFor([&] { return menuShown(terminal); }, "the menu"));

    terminal.send(ctrlZ);
    ASSERT_TRUE(waitForStop(shell));
    EXPECT_TRUE(handedBackToTheShell(terminal, shellMode));

    ASSERT_TRUE(continueInTheForeground(shell, [&] { return menuShown(terminal); }));
    EXPECT_EQ(biosColour(terminal.cell(1, 1).background), green);
    EXPECT_EQ(terminal.bellCount(), 0);
    // One key, no Enter: the menu takes it.
    terminal.send("x");
    ASSERT_TRUE(terminal.waitFor([&] { return !shell.job(); }, "the program's end"));
    shell.type("exit");
    EXPECT_TRUE(terminal.waitExit().exitedWith(0));
}

TEST(Suspend, CtrlZInTheLineFieldAndDuringAGenerateRunKeepsTheNameAndEveryByte) {
    const TempFolder folder("kelvodrum-suspend", TempFolder::Access::owner);
    PtySessionOptions options;
    options.workingDirectory = folder.root().string();
    options.faketime = testing::frozenNoon;
    JobShell shell(options);
    PtySession& terminal = shell.terminal();
    const termios shellMode = *terminal.termiosNow();
    shell.startProgram();
    ASSERT_TRUE(terminal.waitFor([&] { return menuShown(terminal); }, "the menu"));
    ASSERT_TRUE(openGenerate(terminal));

    // In the line field: the name typed so far stays, the cursor after it.
    terminal.send("run");
    ASSERT_TRUE(terminal.waitForText(22, 32, "run"));
    terminal.send(ctrlZ);
    ASSERT_TRUE(waitForStop(shell));
    EXPECT_TRUE(handedBackToTheShell(terminal, shellMode));
    ASSERT_TRUE(continueInTheForeground(shell, [&] {
        return terminal.showsText(4, 10, "This function simulates random pick-3 combinations") &&
               terminal.showsText(22, 32, "run ") && terminal.cursorVisible() && terminal.cursorRow() == 22 &&
               terminal.cursorColumn() == 35;
    }));

    // During the run: stopped with the process, the file keeps every byte.
    terminal.send(".DAT\r");
    const std::string running = "  Press X or F10 to stop ...";
    ASSERT_TRUE(terminal.waitForText(11, 20, running));
    terminal.send(ctrlZ);
    ASSERT_TRUE(waitForStop(shell));
    const std::size_t atStop = folder.read("run.DAT").size();
    terminal.pump(300ms);
    EXPECT_EQ(folder.read("run.DAT").size(), atStop) << "the run went on while stopped";
    ASSERT_TRUE(continueInTheForeground(shell, [&] { return terminal.showsText(11, 20, running); }));
    ASSERT_TRUE(terminal.waitFor([&] { return folder.read("run.DAT").size() > atStop; }, "the file growing"));
    terminal.send("x");
    ASSERT_TRUE(waitForGenerateSummary(terminal));

    const std::string bytes = folder.read("run.DAT");
    ASSERT_EQ(bytes.size() % testing::yearBytes, 0u);
    EXPECT_EQ(bytes, testing::expectedYears(testing::frozenNoonSeed,
                                            static_cast<int>(bytes.size() / testing::yearBytes)));
}

// Started as a session of its own (no shell to continue it), the program's
// process group is orphaned: Ctrl+Z does nothing at all.
TEST(Suspend, WithoutJobControlCtrlZDoesNothing) {
    PtySession session;
    ASSERT_TRUE(session.waitFor([&] { return menuShown(session); }, "the menu"));
    ASSERT_TRUE(session.waitForQuiet());
    const std::size_t bytes = session.bytesReceived();
    session.send(ctrlZ);
    session.pump(300ms);
    EXPECT_EQ(session.bytesReceived(), bytes) << session.transcript().substr(bytes);
    EXPECT_EQ(session.bellCount(), 0);
    EXPECT_FALSE(processIsStopped(session.pid()));
    EXPECT_FALSE(session.cursorVisible());

    session.send("x");
    const ExitStatus status = session.waitExit();
    EXPECT_TRUE(status.exitedWith(0)) << status.describe();
}

}  // namespace
}  // namespace kelvodrum::e2e
