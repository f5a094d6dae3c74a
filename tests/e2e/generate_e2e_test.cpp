// GENERATE from the main menu to the file on disk, in a real terminal with a
// frozen clock: on October 5, 2002 at noon the seed is 41209926.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "support/expected_output.h"
#include "support/process_status.h"
#include "support/pty_session.h"
#include "support/screen_steps.h"
#include "support/temp_folder.h"
#include "support/utf8_text.h"

namespace kelvodrum::e2e {
namespace {

using namespace std::chrono_literals;
using testing::biosColour;
using testing::openGenerate;
using testing::PtySession;
using testing::PtySessionOptions;
using testing::ScreenCell;
using testing::TempFolder;
using testing::utf8;
using testing::waitForGeneratePrompt;
using testing::waitForGenerateSummary;
using testing::waitForMainMenu;

using testing::frozenNoon;
using testing::frozenNoonSeed;
constexpr std::size_t cycleBytes = testing::yearBytes;

const std::string doubleVertical = utf8(U'\u2551');
const std::string topLeftCorner = utf8(U'\u2554');

constexpr int black = 0;
constexpr int green = 2;
constexpr int yellow = 14;

// The lines a run seeded with the frozen noon seed writes, `cycles` years long.
std::string expectedCycles(int cycles) { return testing::expectedYears(frozenNoonSeed, cycles); }

class GenerateE2eTest : public ::testing::Test {
protected:
    PtySession& start(std::optional<rlim_t> fileSizeLimit = std::nullopt) {
        PtySessionOptions options;
        options.workingDirectory = folder_.root().string();
        options.faketime = frozenNoon;
        options.fileSizeLimit = fileSizeLimit;
        session_ = std::make_unique<PtySession>(options);
        EXPECT_TRUE(waitForMainMenu(*session_));
        return *session_;
    }

    std::string fileBytes(const std::string& name) const { return folder_.read(name); }

    // The session goes first, so the program has ended before its folder is removed.
    TempFolder folder_{"kelvodrum-generate", TempFolder::Access::owner};
    std::unique_ptr<PtySession> session_;
};

TEST_F(GenerateE2eTest, FirstScreenExplainsAndFramesThePrompt) {
    PtySession& session = start();
    ASSERT_TRUE(openGenerate(session));
    EXPECT_TRUE(session.showsText(6, 10, "It starts at day 1: 101 (January 01) and "));
    EXPECT_TRUE(session.showsText(10, 10, "The cycle continues until you press X or F10."));
    EXPECT_TRUE(session.showsText(13, 10, "to a disk file; default: Kelvodrum.DAT ***"));
    EXPECT_TRUE(session.showsText(20, 14, topLeftCorner));
    EXPECT_TRUE(session.showsText(20, 54, utf8(U'\u2557')));
    EXPECT_TRUE(session.showsText(21, 15, " Name the OUTPUT file"));
    EXPECT_TRUE(session.showsText(21, 54, doubleVertical));
    EXPECT_TRUE(session.showsText(23, 14, utf8(U'\u255A')));
    const ScreenCell text = session.cell(4, 10);
    EXPECT_EQ(biosColour(text.foreground), yellow);
    EXPECT_EQ(biosColour(text.background), green);
    // The name is typed inside the frame, with the cursor shown there.
    EXPECT_TRUE(session.waitFor(
        [&] { return session.cursorRow() == 22 && session.cursorColumn() == 32 && session.cursorVisible(); },
        "the cursor shown at row 22, column 32"))
        << session.screenDump();
}

TEST_F(GenerateE2eTest, ANameTypedInUtf8IsTheFileOfThatUtf8Name) {
    PtySession& session = start();
    ASSERT_TRUE(openGenerate(session));
    session.send("M\u00e4rz.dat\rx");
    ASSERT_TRUE(waitForGenerateSummary(session));
    EXPECT_EQ(fileBytes("M\u00e4rz.dat"), expectedCycles(1));
    EXPECT_FALSE(folder_.exists("M\x84rz.dat"));
}

TEST_F(GenerateE2eTest, KeyRightAfterTheNameStopsAfterOneCycleInTheDefaultFile) {
    // An older, longer file of the same name is emptied first.
    folder_.write("Kelvodrum.DAT", std::string(10000, '7'));
    PtySession& session = start();
    ASSERT_TRUE(openGenerate(session));
    session.send("\rx");
    ASSERT_TRUE(waitForGenerateSummary(session));

    EXPECT_TRUE(session.showsText(11, 16, "   Combinations generated: 365 ")) << session.screenDump();
    const ScreenCell frame = session.cell(10, 15);
    EXPECT_EQ(frame.glyph, U'\u2554');
    EXPECT_EQ(biosColour(frame.foreground), black);
    EXPECT_EQ(biosColour(frame.background), yellow);
    EXPECT_TRUE(session.showsText(10, 56, utf8(U'\u2557')));
    EXPECT_EQ(biosColour(session.cell(12, 56).background), yellow);
    const ScreenCell count = session.cell(11, 43);
    EXPECT_EQ(count.glyph, U'3');
    EXPECT_EQ(biosColour(count.foreground), yellow);
    EXPECT_EQ(biosColour(count.background), black);
    // Inside the frame, past the count, the cells keep the cleared colours.
    EXPECT_EQ(biosColour(session.cell(11, 50).background), green);

    const std::string bytes = fileBytes("Kelvodrum.DAT");
    EXPECT_EQ(bytes.size(), cycleBytes);
    EXPECT_EQ(bytes.rfind("101  741\r\n102  203\r\n103  819\r\n", 0), 0u) << bytes.substr(0, 40);
    EXPECT_EQ(bytes, expectedCycles(1));
}

TEST_F(GenerateE2eTest, WithoutAKeyCyclesGoOnAndTheCountMatchesTheFile) {
    PtySession& session = start();
    ASSERT_TRUE(openGenerate(session));
    session.send("\r");
    ASSERT_TRUE(session.waitForText(11, 20, "  Press X or F10 to stop ...")) << session.screenDump();
    EXPECT_TRUE(session.showsText(10, 14, topLeftCorner));
    EXPECT_TRUE(session.showsText(11, 55, doubleVertical));
    session.pump(300ms);
    session.send(" ");  // any key stops it, not only X or F10
    ASSERT_TRUE(waitForGenerateSummary(session));

    const std::string bytes = fileBytes("Kelvodrum.DAT");
    ASSERT_EQ(bytes.size() % cycleBytes, 0u);
    const std::size_t cycles = bytes.size() / cycleBytes;
    EXPECT_GT(cycles, 1u);
    const std::string countText = " " + std::to_string(cycles * 365) + " ";
    EXPECT_TRUE(session.showsText(11, 42, countText)) << countText << "\n" << session.screenDump();
    EXPECT_EQ(bytes.substr(0, cycleBytes), expectedCycles(1));
}

// A hang-up (the terminal closed), SIGTERM or SIGINT while the years are
// written stops them after the year being written, as a key would, and the
// program then ends by that signal, the terminal handed back: the file holds
// whole years only.
TEST_F(GenerateE2eTest, AnEndingSignalStopsAfterAWholeYearAndEndsByThatSignal) {
    std::mt19937 moments(std::random_device{}());
    for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        std::filesystem::remove(folder_.root() / "Kelvodrum.DAT");
        PtySession& session = start();
        ASSERT_TRUE(openGenerate(session));
        session.send("\r");
        ASSERT_TRUE(session.waitForText(11, 20, "  Press X or F10 to stop ...")) << session.screenDump();
        ASSERT_TRUE(session.waitFor([&] { return folder_.exists("Kelvodrum.DAT"); }, "the file", 10s));
        session.pump(std::chrono::milliseconds(std::uniform_int_distribution(0, 40)(moments)));
        const std::size_t shown = session.transcript().size();
        session.kill(signal);
        const testing::ExitStatus status = session.waitExit(30s);
        EXPECT_TRUE(status.killedBy(signal)) << status.describe();

        const std::string bytes = fileBytes("Kelvodrum.DAT");
        EXPECT_GT(bytes.size(), 0u);
        EXPECT_EQ(bytes.size() % cycleBytes, 0u) << bytes.size();
        EXPECT_EQ(bytes.substr(0, cycleBytes), expectedCycles(1));
        // The terminal got its modes back on the way out.
        EXPECT_NE(session.transcript().find("\x1b[?7h", shown), std::string::npos);
    }
}

// While a write waits on a reader that has stopped reading, a first signal
// only asks for the stop; a second one ends the program at once.
TEST_F(GenerateE2eTest, ASecondEndingSignalEndsTheProgramAtOnce) {
    const std::string fifo = (folder_.root() / "slow.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    PtySession& session = start();
    ASSERT_TRUE(openGenerate(session));
    session.send("slow.fifo\r");
    // The pipe is full and nobody reads it: the program sleeps in a write.
    ASSERT_TRUE(session.waitFor(
        [&] { return testing::processSleepsInWrite(session.pid()) && session.showsText(11, 22, "Press X"); },
        "a write waiting on the full pipe", 10s))
        << session.screenDump();
    session.kill(SIGTERM);
    EXPECT_EQ(session.waitExit(200ms).kind, testing::ExitStatus::Kind::stillRunning)
        << "the first signal ended the program";
    session.kill(SIGTERM);
    EXPECT_TRUE(session.waitExit(30s).killedBy(SIGTERM));
    ::close(reader);
}

TEST_F(GenerateE2eTest, YesRunsAgainWithAnEmptyPromptAndNoReturnsToTheMenu) {
    PtySession& session = start();
    ASSERT_TRUE(openGenerate(session));
    session.send("\rx");
    ASSERT_TRUE(waitForGenerateSummary(session));

    session.send("y");
    ASSERT_TRUE(waitForGeneratePrompt(session));
    EXPECT_TRUE(session.showsText(22, 32, std::string(22, ' ') + doubleVertical)) << session.screenDump();

    // A typed name is used exactly as typed, blanks and all.
    session.send(" second run.DAT \rx");
    ASSERT_TRUE(waitForGenerateSummary(session));
    EXPECT_EQ(fileBytes(" second run.DAT "), expectedCycles(1));

    session.send("n");
    ASSERT_TRUE(waitForMainMenu(session));
}

TEST_F(GenerateE2eTest, NameInAMissingFolderShowsTheErrorScreenThenThePromptAgain) {
    PtySession& session = start();
    ASSERT_TRUE(openGenerate(session));
    const int bellsBefore = session.bellCount();
    session.send("no-such-folder/out.DAT\r");
    ASSERT_TRUE(session.waitForText(8, 10, "             **** ERROR! ****")) << session.screenDump();
    EXPECT_TRUE(session.waitForText(16, 5, "... Press <Spacebar> to resume or Ctrl+Break to abort ... "))
        << session.screenDump();
    EXPECT_GT(session.bellCount(), bellsBefore);

    // The key that ends the wait is not typed into the new prompt.
    session.send("n");
    ASSERT_TRUE(waitForGeneratePrompt(session));
    session.pump(100ms);
    EXPECT_TRUE(session.showsText(22, 32, std::string(22, ' '))) << session.screenDump();

    session.send("\rx");
    ASSERT_TRUE(waitForGenerateSummary(session));
    EXPECT_EQ(fileBytes("Kelvodrum.DAT").size(), cycleBytes);
}

// Names that cannot be opened for output: each shows the error screen, and a
// key brings back the prompt, where the default name still works.
TEST_F(GenerateE2eTest, NamesThatCannotBeOpenedShowTheErrorScreenThenThePrompt) {
    std::filesystem::create_directory(folder_.root() / "a-folder");
    // Another program holds this file open with its lock.
    const std::string heldName = "held.DAT";
    const int held = open(folder_.write(heldName, "kept").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);

    PtySession& session = start();
    ASSERT_TRUE(openGenerate(session));
    for (const std::string name : {"bad*name.DAT", "what?.DAT", "a-folder", heldName.c_str()}) {
        SCOPED_TRACE(name);
        session.send(name + "\r");
        ASSERT_TRUE(session.waitForText(8, 10, "             **** ERROR! ****")) << session.screenDump();
        session.send(" ");
        ASSERT_TRUE(waitForGeneratePrompt(session));
    }
    close(held);
    EXPECT_EQ(fileBytes(heldName), "kept") << "a held file is not emptied";
    EXPECT_FALSE(folder_.exists("bad*name.DAT"));

    session.send("\rx");
    ASSERT_TRUE(waitForGenerateSummary(session));
    EXPECT_EQ(fileBytes("Kelvodrum.DAT").size(), cycleBytes);
}

TEST_F(GenerateE2eTest, FullDiskShowsTheErrorScreenAndKeepsEveryEarlierLine) {
    // A file-size limit as `ulimit -f` sets it, SIGXFSZ at its default: 100
    // lines of 10 bytes fit, then the file is full two bytes into "411".
    constexpr rlim_t limit = 1002;
    PtySession& session = start(limit);
    ASSERT_TRUE(openGenerate(session));
    session.send("\r");
    ASSERT_TRUE(session.waitForText(8, 10, "             **** ERROR! ****")) << session.screenDump();

    const std::string bytes = fileBytes("Kelvodrum.DAT");
    EXPECT_EQ(bytes, expectedCycles(1).substr(0, limit));
    // Line 100 (April 10) whole, then the first two bytes of line 101.
    EXPECT_EQ(bytes.substr(990, 5), "410  ");
    EXPECT_EQ(bytes.substr(1000), "41");

    session.send(" ");
    ASSERT_TRUE(waitForGeneratePrompt(session));
}

TEST_F(GenerateE2eTest, AFifoWithNoReaderShowsTheErrorScreenAtOnce) {
    ASSERT_EQ(::mkfifo(folder_.path("pipe.DAT").c_str(), 0666), 0);
    PtySession& session = start();
    ASSERT_TRUE(openGenerate(session));
    session.send("pipe.DAT\r");
    ASSERT_TRUE(session.waitForText(8, 10, "             **** ERROR! ****")) << session.screenDump();
    session.send(" ");
    ASSERT_TRUE(waitForGeneratePrompt(session));
}

}  // namespace
}  // namespace kelvodrum::e2e
