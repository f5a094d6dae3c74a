/*
 * Tests runCheckCommand, which checks a file of drawn entries and writes the report that the
 * full-screen check writes. RunFixture gives the folder, the out and err streams and the typed
 * screen input, and check() passes the two optional names through CheckOptions. The tests cover
 * default names, the case of the report's name, refusing a report that is the file being checked,
 * error messages, and a report cut short by a file size limit.
 */
#include "shell/check_command.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>

#include "checker/check_run.h"
#include "shell/command_line.h"
#include "support/child_process.h"
#include "support/run_fixture.h"

namespace kelvodrum {
namespace {

// Two hits (lines 1 and 3) among four entries, one of them split over a comma.
constexpr const char* outputFile = "101  101\r\n102  741\r\n911  911\r\n1231,5\r\n";

class CheckCommandTest : public testing::RunFixture {
protected:
    CommandOutcome check(std::optional<std::string> fileToCheck, std::optional<std::string> reportFile) {
        CheckOptions options;
        options.fileToCheck = std::move(fileToCheck);
        options.reportFile = std::move(reportFile);
        return runCheckCommand(options, out, err);
    }
};

TEST_F(CheckCommandTest, TheReportIsTheScreenRunsReportUnderTheNameAsGiven) {
    folder.write("data.dat", outputFile);
    typeAt(1, "data.dat\rscreen.chk\r");
    typeAt(2, "n");
    runCheck(context);
    const std::string screenReport = folder.read("SCREEN.CHK");
    ASSERT_NE(screenReport.find("Total Hits:   2"), std::string::npos) << screenReport;

    EXPECT_EQ(check("data.dat", "command.chk"), CommandOutcome::done);
    EXPECT_EQ(folder.read("command.chk"), screenReport);
    EXPECT_FALSE(folder.exists("COMMAND.CHK"));
    EXPECT_EQ(standardOutput(), "4 entries checked, 2 hits, report written to command.chk\n");
    EXPECT_EQ(standardError(), "");
}

TEST_F(CheckCommandTest, DefaultNamesAsOnTheScreen) {
    folder.write("Kelvodrum.DAT", "911  911\r\n");
    EXPECT_EQ(check(std::nullopt, std::nullopt), CommandOutcome::done);
    EXPECT_TRUE(folder.exists("Kelvodrum.CHK"));
    EXPECT_NE(folder.read("Kelvodrum.CHK").find("File: Kelvodrum.DAT\r\n"), std::string::npos);
    EXPECT_EQ(standardOutput(), "1 entry checked, 1 hit, report written to Kelvodrum.CHK\n");
}

// The same file is named three ways (its own name, a hard link and a symbolic link), and the
// default report name is given as the file to check. Each is refused, with the report named in the
// message as given, ./hard.dat included.
TEST_F(CheckCommandTest, AReportThatWouldReplaceTheFileBeingCheckedIsRefusedFirst) {
    const std::string data = folder.write("data.dat", outputFile);
    ::link(data.c_str(), folder.path("hard.dat").c_str());
    ::symlink("data.dat", folder.path("soft.dat").c_str());
    folder.write("Kelvodrum.CHK", outputFile);
    const struct {
        std::optional<std::string> fileToCheck;
        std::optional<std::string> reportFile;
        std::string message;
    } cases[] = {
        {"data.dat", "data.dat", "kelvodrum: data.dat: is the file being checked\n"},
        {"data.dat", "./hard.dat", "kelvodrum: ./hard.dat: is the file being checked\n"},
        {"soft.dat", "data.dat", "kelvodrum: data.dat: is the file being checked\n"},
        {"Kelvodrum.CHK", std::nullopt, "kelvodrum: Kelvodrum.CHK: is the file being checked\n"},
    };
    // err is replaced by a fresh temporary file after each case, so each message is compared on
    // its own.
    for (const auto& c : cases) {
        EXPECT_EQ(check(c.fileToCheck, c.reportFile), CommandOutcome::failed);
        EXPECT_EQ(standardError(), c.message);
        std::fclose(err);
        err = std::tmpfile();
    }
    EXPECT_EQ(folder.read("data.dat"), outputFile);
    EXPECT_EQ(folder.read("Kelvodrum.CHK"), outputFile);
    EXPECT_EQ(standardOutput(), "");
    // A device that holds no data may be both.
    EXPECT_EQ(check("/dev/null", "/dev/null"), CommandOutcome::done);
}

// A reading that fails leaves no report, and each message starts with the name of the file
// concerned.
TEST_F(CheckCommandTest, FileErrorsNameTheFileAndLeaveNoReportOfAFailedReading) {
    folder.write("cut.dat", "101  741\r\n102\r\n");
    EXPECT_EQ(check("cut.dat", "cut.chk"), CommandOutcome::failed);
    EXPECT_FALSE(folder.exists("CUT.CHK"));
    EXPECT_EQ(check("missing.dat", std::nullopt), CommandOutcome::failed);
    EXPECT_FALSE(folder.exists("Kelvodrum.CHK"));
    folder.write("data.dat", outputFile);
    EXPECT_EQ(check("data.dat", "no-such/r.chk"), CommandOutcome::failed);
    // err is not reset here, so the three messages stand in the order of the failures: an entry
    // cut short, a missing file, and a missing folder for the report.
    EXPECT_EQ(standardError(),
              "kelvodrum: cut.dat: the file ends in the middle of an entry (error 62)\n"
              "kelvodrum: missing.dat: file not found (error 53)\n"
              "kelvodrum: no-such/r.chk: path not found (error 76)\n");
    EXPECT_EQ(standardOutput(), "");
}

TEST_F(CheckCommandTest, AReportAtItsFileSizeLimitKeepsEveryByteThatFit) {
    // Written through a buffer, the report's rows reach the file in one
    // write; the limit stops it part of the way, where what fit must stay.
    std::string allHits;
    for (int entry = 0; entry < 200; ++entry) allHits += "911  911\r\n";
    folder.write("hits.dat", allHits);
    ASSERT_EQ(check("hits.dat", "whole.chk"), CommandOutcome::done);
    const std::string whole = folder.read("whole.chk");
    // Two hundred hit lines make a report longer than 3000 bytes, so the limit must cut it.
    constexpr rlim_t limit = 3000;
    ASSERT_GT(whole.size(), limit);

    // The limit is set in a child process so that it holds only for this run. The child returns 0
    // only when the command reports failure, 100 if the limit cannot be set and 101 if the command
    // succeeds.
    const int status = testing::runInChild([&] {
        // As the command line sets it up: past the limit a write fails.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 100;
        const CommandOutcome outcome = check("hits.dat", "cut.chk");
        // Flushed before the child returns, so the message reaches err's file.
        std::fflush(err);
        return outcome == CommandOutcome::failed ? 0 : 101;
    });
    EXPECT_EQ(status, 0);
    // The cut report must hold exactly the first 3000 bytes of the whole one.
    EXPECT_EQ(folder.read("cut.chk"), whole.substr(0, limit));
    EXPECT_NE(standardError().find("kelvodrum: cut.chk: file too large (error 61)\n"), std::string::npos)
        << standardError();
}

}  // namespace
}  // namespace kelvodrum
