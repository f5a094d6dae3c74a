// Writes cut short, as a signal or a pipe can cut them without any fault:
// the real program with a shim that lets every write() take only a few
// bytes writes the same files, streams and reports as a run without faults,
// on the command line and on the screens. And a write that fails once, with
// every write after it going through: the file ends where the failure was,
// the start of what a run without faults writes, never with bytes after a
// gap.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/detached_run.h"
#include "support/expected_output.h"
#include "support/pty_session.h"
#include "support/screen_steps.h"
#include "support/temp_folder.h"

namespace kelvodrum::e2e {
namespace {

using namespace std::chrono_literals;
using testing::checkFile;
using testing::DetachedRun;
using testing::generateOneYear;
using testing::PtySession;
using testing::PtySessionOptions;
using testing::waitForMainMenu;

class WriteFaultE2eTest : public ::testing::Test {
protected:
    // Twenty years with hits among them, and their report, written without faults.
    void SetUp() override {
        ASSERT_TRUE(runWithoutTerminal(options({"generate", "--seed", "911", "-y", "20", "data.DAT"}), 60s)
                        .status.exitedWith(0));
        ASSERT_TRUE(
            runWithoutTerminal(options({"check", "data.DAT", "expected.chk"}), 60s).status.exitedWith(0));
        expectedReport = folder.read("expected.chk");
        ASSERT_NE(expectedReport.find("Odds:"), std::string::npos) << "hit rows to cut:\n" << expectedReport;
    }

    PtySessionOptions options(std::vector<std::string> arguments) const {
        PtySessionOptions options;
        options.arguments = std::move(arguments);
        options.workingDirectory = folder.root().string();
        return options;
    }

    // The same, with the shim making the fault the variable names.
    PtySessionOptions withFault(std::vector<std::string> arguments, const std::string& variable,
                                int value) const {
        PtySessionOptions faulty = options(std::move(arguments));
        faulty.preloadLibraries = {KELVODRUM_WRITE_FAULT_SHIM};
        faulty.environment = {{variable, std::to_string(value)},
                              {"KELVODRUM_WRITE_FAULT_COUNT", folder.path("fault-count")}};
        return faulty;
    }
    // Every write() cut to at most `most` bytes.
    PtySessionOptions cutShort(std::vector<std::string> arguments, int most) const {
        return withFault(std::move(arguments), "KELVODRUM_SHORT_WRITE_BYTES", most);
    }
    // The write()-th write to a file fails with EIO, once.
    PtySessionOptions failOnce(std::vector<std::string> arguments, int write) const {
        return withFault(std::move(arguments), "KELVODRUM_FAIL_WRITE_AT", write);
    }

    // How many writes the shim cut or failed in the last run.
    long cutCount() const { return std::stol("0" + folder.read("fault-count")); }

    testing::TempFolder folder;
    std::string expectedReport;
};

TEST_F(WriteFaultE2eTest, CommandLineFilesAndStreamsEqualARunWithoutFaults) {
    const std::string data = folder.read("data.DAT");
    // At most 1 byte cuts every piece at every byte; 2 and 3 cut the labels,
    // number texts and blank runs at their other places.
    for (const int most : {1, 2, 3}) {
        SCOPED_TRACE(most);
        const struct {
            std::vector<std::string> arguments;
            std::string file;  // empty: the bytes are on standard output
            std::string expected;
        } cases[] = {
            {{"generate", "--seed", "911", "-y", "20", "cut.DAT"}, "cut.DAT", data},
            {{"generate", "--seed", "911", "-y", "20", "-"}, "", data},
            {{"check", "data.DAT", "cut.chk"}, "cut.chk", expectedReport},
            {{"check", "data.DAT", "-"}, "", expectedReport},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::PrintToString(c.arguments));
            folder.write("fault-count", "");
            const DetachedRun run = runWithoutTerminal(cutShort(c.arguments, most), 120s);
            EXPECT_TRUE(run.status.exitedWith(0)) << run.status.describe() << run.standardError;
            const std::string bytes = c.file.empty() ? run.standardOutput : folder.read(c.file);
            EXPECT_TRUE(bytes == c.expected) << bytes.size() << " bytes, not " << c.expected.size();
            EXPECT_GT(cutCount(), 0) << "the shim cut no write";
        }
    }
}

TEST_F(WriteFaultE2eTest, TheScreensWriteTheSameFilesWhenWritesAreCut) {
    PtySessionOptions screens = cutShort({}, 2);
    screens.faketime = testing::frozenNoon;
    PtySession session(screens);
    ASSERT_TRUE(waitForMainMenu(session));
    ASSERT_TRUE(generateOneYear(session, "screen.DAT"));
    session.send("n");
    ASSERT_TRUE(waitForMainMenu(session));
    ASSERT_TRUE(checkFile(session, "data.DAT", "screen.chk"));
    session.send("n");
    ASSERT_TRUE(waitForMainMenu(session));
    session.send("x");
    EXPECT_TRUE(session.waitExit(30s).exitedWith(0));

    EXPECT_TRUE(folder.read("screen.DAT") == testing::expectedYears(testing::frozenNoonSeed, 1));
    EXPECT_TRUE(folder.read("SCREEN.CHK") == expectedReport);
    EXPECT_GT(cutCount(), 0);
}

// Whether `bytes` is where `whole` starts, and shorter.
::testing::AssertionResult isCutShortStartOf(const std::string& bytes, const std::string& whole) {
    if (bytes.size() < whole.size() && whole.compare(0, bytes.size(), bytes) == 0)
        return ::testing::AssertionSuccess();
    std::size_t same = 0;
    while (same < bytes.size() && same < whole.size() && bytes[same] == whole[same]) ++same;
    return ::testing::AssertionFailure()
           << bytes.size() << " bytes of " << whole.size() << ", the same for " << same << " bytes";
}

TEST_F(WriteFaultE2eTest, AWriteThatFailsOnceEndsTheCommandsFileThere) {
    // A report of 100,000 hit rows, some 3 MB: several writes of the 1 MB buffer.
    std::string allHits;
    for (int i = 0; i < 100'000; ++i) allHits += "101  101\r\n";
    folder.write("hits.DAT", allHits);
    ASSERT_TRUE(runWithoutTerminal(options({"check", "hits.DAT", "hits.chk"}), 60s).status.exitedWith(0));
    ASSERT_TRUE(runWithoutTerminal(options({"generate", "--seed", "911", "-y", "1000", "years.DAT"}), 60s)
                    .status.exitedWith(0));
    const struct {
        std::vector<std::string> arguments;
        std::string file;
        std::string expected;
    } cases[] = {
        {{"generate", "--seed", "911", "-y", "1000", "faulty.DAT"}, "faulty.DAT", folder.read("years.DAT")},
        {{"check", "hits.DAT", "faulty.chk"}, "faulty.chk", folder.read("hits.chk")},
    };
    for (const auto& c : cases) {
        for (const int write : {1, 2, 3}) {
            SCOPED_TRACE(::testing::PrintToString(c.arguments) + ", write " + std::to_string(write));
            folder.write("fault-count", "");
            const DetachedRun run = runWithoutTerminal(failOnce(c.arguments, write), 120s);
            EXPECT_TRUE(run.status.exitedWith(1)) << run.status.describe();
            EXPECT_EQ(run.standardError, "kelvodrum: " + c.file + ": input/output error (error 72)\n");
            EXPECT_TRUE(isCutShortStartOf(folder.read(c.file), c.expected));
            EXPECT_EQ(cutCount(), 1);
        }
    }
}

TEST_F(WriteFaultE2eTest, AWriteThatFailsOnceEndsTheScreensFileThere) {
    // The third write is the first line's first digit; the 2000th one in the
    // middle of a later line; on CHECK's report, the 30th is a piece of the
    // header and the 60th one of a hit row.
    const struct {
        char function;
        std::string expectedFile;
        std::string expected;
        int write;
    } cases[] = {
        {'g', "Kelvodrum.DAT", testing::expectedYears(testing::frozenNoonSeed, 1), 3},
        {'g', "Kelvodrum.DAT", testing::expectedYears(testing::frozenNoonSeed, 1), 2000},
        {'c', "REPORT.CHK", expectedReport, 30},
        {'c', "REPORT.CHK", expectedReport, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.function) + ", write " + std::to_string(c.write));
        PtySessionOptions screens = failOnce({}, c.write);
        screens.faketime = testing::frozenNoon;
        PtySession session(screens);
        ASSERT_TRUE(waitForMainMenu(session));
        if (c.function == 'g') {
            session.send("g");
            ASSERT_TRUE(testing::waitForGeneratePrompt(session));
            session.send("\r");
        } else {
            session.send("c");
            ASSERT_TRUE(testing::typeCheckNames(session, "data.DAT", "report.chk"));
        }
        ASSERT_TRUE(session.waitForText(8, 23, "**** ERROR! ****")) << session.screenDump();
        EXPECT_TRUE(isCutShortStartOf(folder.read(c.expectedFile), c.expected));
        session.send("\x1c");
        session.waitExit(30s);
    }
}

}  // namespace
}  // namespace kelvodrum::e2e
