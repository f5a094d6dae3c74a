// The harness itself, driven with small shell commands whose output is known.

#include "support/pty_session.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/detached_run.h"
#include "support/temp_folder.h"

namespace kelvodrum::e2e {
namespace {

using namespace std::chrono_literals;
using testing::biosColour;
using testing::DetachedRun;
using testing::ExitStatus;
using testing::PtySession;
using testing::PtySessionOptions;
using testing::runWithoutTerminal;
using testing::sameTerminalSettings;
using testing::ScreenCell;
using testing::TempFolder;

// Runs the script with /bin/sh -c, so each test reads back output it knows exactly; every other
// option keeps its default, a 25 by 80 terminal among them.
PtySessionOptions shell(const std::string& script) {
    PtySessionOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", script};
    return options;
}

TEST(PtySession, ReadsGlyphsColoursCursorAndBellsBackFromTheTerminal) {
    // The colour sequence selects ANSI 93 (bright yellow, palette index 11) on 42 (green, index
    // 2), so biosColour gives 14 and 2 below. The clear then takes that background, the cursor
    // moves to row 3, column 5, four glyphs follow, then a bell and the hide-cursor sequence.
    PtySession session(shell(R"(printf 'a\033[93;42m\033[2J\033[3;5H°╒═╕\a\033[?25l')"));
    ASSERT_TRUE(session.waitExit().exitedWith(0)) << session.screenDump();

    // Waiting for the exit first means every byte has been read, so the screen checks need no
    // polling.
    EXPECT_TRUE(session.showsText(3, 5, "°╒═╕")) << session.screenDump();
    ScreenCell degree = session.cell(3, 5);
    EXPECT_EQ(degree.glyph, U'\u00B0');
    EXPECT_EQ(biosColour(degree.foreground), 14);
    EXPECT_EQ(biosColour(degree.background), 2);
    // The clear painted every cell in the current background.
    EXPECT_EQ(biosColour(session.cell(25, 80).background), 2);
    EXPECT_EQ(session.cell(25, 80).glyph, U' ');
    // Four glyphs written from column 5 leave the cursor on column 9.
    EXPECT_EQ(session.cursorRow(), 3);
    EXPECT_EQ(session.cursorColumn(), 9);
    EXPECT_FALSE(session.cursorVisible());
    EXPECT_EQ(session.bellCount(), 1);
    EXPECT_EQ(session.scrolledOffRows(), 0);
    EXPECT_GT(session.readCount(), 0u);
    EXPECT_EQ(session.bytesReceived(), session.transcript().size());
    EXPECT_NE(session.transcript().find("\033[93;42m"), std::string::npos);
}

TEST(PtySession, ACharacterSplitAcrossTwoWritesStaysWhole) {
    // The octal bytes are the first two bytes of the three-byte UTF-8 form of ═; the pause lets
    // its last byte arrive in a later read, so the glyph has to be put together across reads.
    PtySession session(shell(R"(printf 'ab\342\225'; sleep 0.2; printf '\220cd')"));
    ASSERT_TRUE(session.waitExit().exitedWith(0));
    EXPECT_GE(session.readCount(), 2u);
    // The trailing blank proves nothing follows cd, so no stray replacement glyph was drawn for
    // the split bytes.
    EXPECT_TRUE(session.showsText(1, 1, "ab═cd ")) << session.screenDump();
    EXPECT_TRUE(session.everShowed(1, 1, "ab═cd"));
}

TEST(PtySession, ReportsTheTerminalsDefaultColoursAsMinusOne) {
    // Cell 1,1 is written before any colour is chosen, so it keeps the terminal's defaults, and
    // cell 1,2 gets the selected colours.
    PtySession session(shell(R"(printf 'a\033[31;44mb')"));
    ASSERT_TRUE(session.waitExit().exitedWith(0));
    EXPECT_EQ(session.cell(1, 1).foreground, -1);
    EXPECT_EQ(session.cell(1, 1).background, -1);
    EXPECT_EQ(biosColour(session.cell(1, 2).foreground), 4);  // ANSI red is console colour 4
    EXPECT_EQ(biosColour(session.cell(1, 2).background), 1);  // ANSI blue is console colour 1
}

TEST(PtySession, BiosColourMapsEveryAnsiIndex) {
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int ansi = 0; ansi < 16; ++ansi) EXPECT_EQ(biosColour(ansi), expected[ansi]) << "ANSI " << ansi;
    EXPECT_EQ(biosColour(-1), -1);
}

TEST(PtySession, CountsRowsScrolledOffTheTop) {
    PtySession session(shell("i=0; while [ $i -lt 27 ]; do echo line$i; i=$((i+1)); done"));
    ASSERT_TRUE(session.waitExit().exitedWith(0));
    EXPECT_EQ(session.scrolledOffRows(), 3);
    EXPECT_EQ(session.scrollback(), (std::vector<std::string>{"line0", "line1", "line2"}));
    EXPECT_TRUE(session.showsText(24, 1, "line26"));
}

TEST(PtySession, TellsExitCodesFromSignals) {
    PtySession exited(shell("exit 3"));
    ExitStatus status = exited.waitExit();
    EXPECT_TRUE(status.exitedWith(3)) << status.describe();
    EXPECT_EQ(status.shellStatus(), 3);

    // The shell sends SIGTERM to itself, so it ends by signal 15 and a shell would report 128 + 15
    // = 143.
    PtySession quit(shell("kill -TERM $$"));
    status = quit.waitExit();
    EXPECT_EQ(status.kind, ExitStatus::Kind::signaled) << status.describe();
    EXPECT_EQ(status.signal, SIGTERM);
    EXPECT_EQ(status.shellStatus(), 143);

    PtySession hanging(shell("sleep 10"));
    // sleep 10 outlives the 100 ms wait, so the session is still running until the kill.
    EXPECT_EQ(hanging.waitExit(100ms).kind, ExitStatus::Kind::stillRunning);
    hanging.kill(SIGKILL);
    EXPECT_EQ(hanging.waitExit().signal, SIGKILL);
}

TEST(PtySession, TerminalSettingsAfterExitShowWhatTheProgramLeftBehind) {
    PtySession polite(shell("true"));
    ASSERT_TRUE(polite.waitExit().exitedWith(0));
    ASSERT_TRUE(polite.termiosAfterExit().has_value());
    EXPECT_TRUE(sameTerminalSettings(polite.termiosBefore(), *polite.termiosAfterExit()));
    EXPECT_NE(polite.termiosBefore().c_lflag & ECHO, 0u);

    // stty changes the terminal and never restores it, so the settings read after the exit differ
    // from those before and ECHO stays off.
    PtySession careless(shell("stty raw -echo"));
    ASSERT_TRUE(careless.waitExit().exitedWith(0)) << careless.screenDump();
    ASSERT_TRUE(careless.termiosAfterExit().has_value());
    EXPECT_FALSE(sameTerminalSettings(careless.termiosBefore(), *careless.termiosAfterExit()));
    EXPECT_EQ(careless.termiosAfterExit()->c_lflag & ECHO, 0u);
}

TEST(PtySession, SendsKeysToTheProgram) {
    // Raw mode delivers the four bytes at once and passes 0x1c through as a plain byte instead of
    // a quit signal. head takes exactly those four bytes and od prints them in hex.
    PtySession session(shell("stty raw -echo; printf ready; head -c 4 | od -An -tx1"));
    ASSERT_TRUE(session.waitForText(1, 1, "ready"));
    session.send("\033[A\x1c");
    // printf ready has no newline, so od's output, which starts with a blank, begins on column 6.
    EXPECT_TRUE(session.waitForText(1, 6, " 1b 5b 41 1c"));
    EXPECT_TRUE(session.waitExit().exitedWith(0));
}

TEST(PtySession, WaitForTextFailsWithTheScreenInTheMessage) {
    PtySession session(shell("printf hello; sleep 10"));
    ASSERT_TRUE(session.waitForText(1, 1, "hello"));
    ::testing::AssertionResult missing = session.waitForText(2, 1, "bye", 100ms);
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find(" 1 |hello"), std::string::npos) << missing.message();
}

TEST(PtySession, GivesTheProgramItsDirectoryEnvironmentAndFrozenClock) {
    TempFolder dir("pty_session_test");
    PtySessionOptions options =
        shell(R"(pwd; date '+%Y-%m-%d %H:%M'; printf '%s %s %s\n' "$TERM" "$TZ" "$EXTRA")");
    options.workingDirectory = dir.root().string();
    options.environment = {{"EXTRA", "value"}};
    options.faketime = "2002-10-05 12:00:00.000";
    options.timeZone = "America/New_York";
    options.term = "vt220";
    PtySession session(options);
    ASSERT_TRUE(session.waitExit().exitedWith(0)) << session.screenDump();
    EXPECT_TRUE(session.showsText(1, 1, dir.root().string())) << session.screenDump();
    // The trailing blanks check that each value ends where expected, with nothing appended.
    EXPECT_TRUE(session.showsText(2, 1, "2002-10-05 12:00 ")) << session.screenDump();
    EXPECT_TRUE(session.showsText(3, 1, "vt220 America/New_York value ")) << session.screenDump();
}

TEST(PtySession, FileSizeLimitIsSetAsAUsersUlimitSetsIt) {
    TempFolder dir("pty_session_test");
    // head, which does not ignore SIGXFSZ, is ended by it at the limit.
    PtySessionOptions options = shell("head -c 5000 /dev/zero > big; echo status=$?");
    options.workingDirectory = dir.root().string();
    options.fileSizeLimit = 1000;
    PtySession session(options);
    // The shell itself exits 0 because echo succeeds after head has been stopped.
    ASSERT_TRUE(session.waitExit().exitedWith(0)) << session.screenDump();
    // The file stops at exactly the 1000-byte limit although 5000 bytes were asked for.
    EXPECT_EQ(std::filesystem::file_size(dir.root().string() + "/big"), 1000u);
    // The status is 128 plus the signal, the shell's form for a command ended by SIGXFSZ.
    EXPECT_TRUE(session.showsText(2, 1, "status=" + std::to_string(128 + SIGXFSZ))) << session.screenDump();
}

TEST(PtySession, RunsAsAnotherUser) {
    // Switching user needs root, so without it the test is skipped rather than failed.
    if (geteuid() != 0) GTEST_SKIP() << "only root can start a program as another user";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    PtySessionOptions options = shell("id -u; id -g");
    options.runAs = std::pair{nobody->pw_uid, nobody->pw_gid};
    PtySession session(options);
    ASSERT_TRUE(session.waitExit().exitedWith(0)) << session.screenDump();
    EXPECT_TRUE(session.showsText(1, 1, std::to_string(nobody->pw_uid) + " ")) << session.screenDump();
}

TEST(PtySession, ResizeSignalsTheProgramWithTheNewSize) {
    // sh runs the trap between commands, so the loop of short sleeps lets stty size report the new
    // size within about 20 ms. The CR LF puts that report on row 2.
    PtySession session(shell("trap 'stty size' WINCH; printf 'ready\\r\\n'; while :; do sleep 0.02; done"));
    ASSERT_TRUE(session.waitForText(1, 1, "ready"));
    session.resize(30, 100);
    EXPECT_EQ(session.rows(), 30);
    EXPECT_EQ(session.columns(), 100);
    EXPECT_TRUE(session.waitForText(2, 1, "30 100"));
    EXPECT_NO_THROW(session.cell(30, 100));
    // After the resize, row 31 lies outside the 30 rows, so cell() throws.
    EXPECT_THROW(session.cell(31, 1), std::out_of_range);
}

TEST(RunWithoutTerminal, HasNoControllingTerminalAndCapturesBothStreams) {
    TempFolder dir("pty_session_test");
    std::string script = dir.root().string() + "/probe.sh";
    {
        FILE* file = std::fopen(script.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(
            "#!/bin/sh\nif (exec 3</dev/tty) 2>/dev/null; then echo tty; else echo none; fi\n"
            "echo complaint >&2\nexit 1\n",
            file);
        std::fclose(file);
        // The script is run directly as the program, so it must be executable.
        chmod(script.c_str(), 0755);
    }
    DetachedRun run = runWithoutTerminal(script);
    EXPECT_TRUE(run.status.exitedWith(1)) << run.status.describe();
    EXPECT_EQ(run.standardOutput, "none\n");
    EXPECT_EQ(run.standardError, "complaint\n");
}

}  // namespace
}  // namespace kelvodrum::e2e
