// Writes cut short, as a signal or a pipe can cut them without any fault:
// the real program with a shim that lets every write() take only a few
// bytes writes the same files, streams and reports as a run without faults,
// on the command line and on the screens.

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

class ShortWriteE2eTest : public ::testing::Test {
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

    // The same, with every write() cut to at most `most` bytes.
    PtySessionOptions cutShort(std::vector<std::string> arguments, int most) const {
        PtySessionOptions cut = options(std::move(arguments));
        cut.preloadLibraries = {KELVODRUM_SHORT_WRITE_SHIM};
        cut.environment = {{"KELVODRUM_SHORT_WRITE_BYTES", std::to_string(most)},
                           {"KELVODRUM_SHORT_WRITE_COUNT", folder.path("cut-count")}};
        return cut;
    }

    // How many writes the shim cut in the last run.
    long cutCount() const { return std::stol("0" + folder.read("cut-count")); }

    testing::TempFolder folder;
    std::string expectedReport;
};

TEST_F(ShortWriteE2eTest, CommandLineFilesAndStreamsEqualARunWithoutFaults) {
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
            folder.write("cut-count", "");
            const DetachedRun run = runWithoutTerminal(cutShort(c.arguments, most), 120s);
            EXPECT_TRUE(run.status.exitedWith(0)) << run.status.describe() << run.standardError;
            const std::string bytes = c.file.empty() ? run.standardOutput : folder.read(c.file);
            EXPECT_TRUE(bytes == c.expected) << bytes.size() << " bytes, not " << c.expected.size();
            EXPECT_GT(cutCount(), 0) << "the shim cut no write";
        }
    }
}

TEST_F(ShortWriteE2eTest, TheScreensWriteTheSameFilesWhenWritesAreCut) {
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

}  // namespace
}  // namespace kelvodrum::e2e
