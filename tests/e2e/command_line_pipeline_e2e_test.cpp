// The command line in shell scripts and pipelines, through the real binary:
// "-" and standard output's own file carry the data and nothing else, a
// report never replaces the file being checked, names are used as given,
// ending signals leave whole years, a reader that leaves ends the command
// quietly, and messages name the true cause.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/detached_run.h"
#include "support/expected_output.h"
#include "support/temp_folder.h"

namespace kelvodrum::e2e {
namespace {

using namespace std::chrono_literals;
using testing::DetachedRun;
using testing::expectedYears;
using testing::yearBytes;

// A script, what it should print on standard output (exactly) and standard
// error (a regular expression), and how it should end.
struct ScriptCase {
    std::string script;
    std::string standardOutput;
    std::string standardError;
    int status = 0;
};

class CommandLinePipelineE2eTest : public ::testing::Test {
protected:
    // Twenty years from seed 911, and their report as `check FILE REPORT` writes it.
    void SetUp() override {
        ASSERT_TRUE(run("\"$0\" generate --seed 911 -y 20 data.DAT && \"$0\" check data.DAT expected.chk")
                        .status.exitedWith(0));
        expectedReport = folder.read("expected.chk");
        ASSERT_NE(expectedReport.find("File: data.DAT\r\n"), std::string::npos);
    }

    // The script in the test's folder, "$0" the program, no terminal.
    DetachedRun run(const std::string& script) const {
        testing::PtySessionOptions options;
        options.workingDirectory = folder.root().string();
        return testing::runShellScript(script, options, 60s);
    }

    void expectCases(const std::vector<ScriptCase>& cases) const {
        for (const ScriptCase& c : cases) {
            SCOPED_TRACE(c.script);
            const DetachedRun result = run(c.script);
            EXPECT_TRUE(result.status.exitedWith(c.status))
                << result.status.describe() << result.standardError;
            EXPECT_TRUE(result.standardOutput == c.standardOutput)
                << result.standardOutput.size() << " bytes on standard output, not "
                << c.standardOutput.size() << ":\n"
                << result.standardOutput.substr(0, 200);
            EXPECT_TRUE(std::regex_match(result.standardError, std::regex(c.standardError)))
                << result.standardError;
        }
    }

    // The report as `check` writes it for a file given by another name.
    std::string reportOf(const std::string& name) const {
        std::string report = expectedReport;
        report.replace(report.find("File: data.DAT"), 14, "File: " + name);
        return report;
    }

    testing::TempFolder folder;
    std::string expectedReport;
};

TEST_F(CommandLinePipelineE2eTest, StandardOutputCarriesTheDataAndNothingElse) {
    const std::string twoYears = expectedYears(5, 2);
    const std::string summary = "730 combinations written to ";
    expectCases({
        {"\"$0\" generate --seed 5 -y 2 -", twoYears, summary + "standard output from seed 5\n"},
        {"\"$0\" generate --seed 5 -y 2 /dev/stdout", twoYears, summary + "/dev/stdout from seed 5\n"},
        {"\"$0\" generate --seed 5 -y 2 /proc/self/fd/1", twoYears,
         summary + "/proc/self/fd/1 from seed 5\n"},
        // The file of `> f` by its own name: written where the shell left it,
        // so cat finds the draws alone.
        {"\"$0\" generate --seed 5 -y 2 f.DAT > f.DAT && cat f.DAT", twoYears,
         summary + "f.DAT from seed 5\n"},
        // `>>` appends: nothing of what the file held is lost.
        {"echo old > a.DAT && \"$0\" generate --seed 5 -y 2 /dev/stdout >> a.DAT && cat a.DAT",
         "old\n" + twoYears, summary + "/dev/stdout from seed 5\n"},
        {"\"$0\" check data.DAT -", expectedReport,
         "7300 entries checked, [0-9]+ hits?, report written to standard output\n"},
        {"\"$0\" check data.DAT /dev/stdout", expectedReport,
         "7300 entries checked, [0-9]+ hits?, report written to /dev/stdout\n"},
        {"\"$0\" check - r.chk < data.DAT >/dev/null && cat r.chk", reportOf("-"), ""},
        {"\"$0\" check - - < data.DAT", reportOf("-"),
         "7300 entries checked, [0-9]+ hits?, report written to standard output\n"},
        // Neither end of the pipe locks it, so the reader sees every line.
        {"\"$0\" generate --seed 911 -y 20 /dev/stdout 2>/dev/null | \"$0\" check /dev/stdin -",
         reportOf("/dev/stdin"), "7300 entries checked, [0-9]+ hits?, report written to standard output\n"},
        {"\"$0\" generate --seed 911 -y 20 - 2>/dev/null | \"$0\" check - -", reportOf("-"),
         "7300 entries checked, [0-9]+ hits?, report written to standard output\n"},
    });
    EXPECT_FALSE(std::filesystem::exists("/dev/STDOUT"));
}

TEST_F(CommandLinePipelineE2eTest, AReportNeverReplacesTheFileBeingChecked) {
    ASSERT_TRUE(run("ln data.DAT hard.DAT && ln -s data.DAT soft.DAT && cp data.DAT Kelvodrum.CHK")
                    .status.exitedWith(0));
    const std::string data = folder.read("data.DAT");
    const auto refused = [](const std::string& name) {
        return "kelvodrum: " + name + ": is the file being checked\n";
    };
    expectCases({
        {"\"$0\" check data.DAT data.DAT", "", refused("data.DAT"), 1},
        {"\"$0\" check data.DAT ./hard.DAT", "", refused("./hard.DAT"), 1},
        {"\"$0\" check soft.DAT data.DAT", "", refused("data.DAT"), 1},
        {"\"$0\" check data.DAT soft.DAT", "", refused("soft.DAT"), 1},
        {"\"$0\" check Kelvodrum.CHK", "", refused("Kelvodrum.CHK"), 1},
        {"\"$0\" check - data.DAT < data.DAT", "", refused("data.DAT"), 1},
        {"\"$0\" check data.DAT - >> data.DAT", "", refused("standard output"), 1},
        {"\"$0\" check soft.DAT /dev/stdout >> hard.DAT", "", refused("/dev/stdout"), 1},
    });
    EXPECT_EQ(folder.read("data.DAT"), data);
    EXPECT_EQ(folder.read("Kelvodrum.CHK"), data);
}

TEST_F(CommandLinePipelineE2eTest, NamesAreUsedExactlyAsGiven) {
    const std::string longest(255, 'k');
    const std::string folders = std::string(200, 'a') + "/" + std::string(200, 'b');
    folder.write(longest, "kept");
    std::filesystem::create_directories(folder.root() / folders);
    expectCases({
        {"\"$0\" check data.DAT b\xC3\xA4r.chk >/dev/null", "", "", 0},
        {"\"$0\" generate --seed 5 M\xC3\xA4rz.DAT >/dev/null && cat M\xC3\xA4rz.DAT", expectedYears(5, 1),
         ""},
        {"cp data.DAT DATA.DAT && \"$0\" check DATA.DAT data.dat >/dev/null && cat data.dat",
         reportOf("DATA.DAT"), ""},
        // Too long for a file's own name: the system's error, never a cut.
        {"\"$0\" generate " + longest + ".new", "",
         "kelvodrum: " + longest + "\\.new: file name too long \\(error 75\\)\n", 1},
        {"\"$0\" check " + longest + ".DAT", "",
         "kelvodrum: " + longest + "\\.DAT: file name too long \\(error 75\\)\n", 1},
        // Longer than 255 bytes through folders: used whole.
        {"\"$0\" generate --seed 5 " + folders + "/x.DAT",
         "365 combinations written to " + folders + "/x.DAT from seed 5\n", "", 0},
    });
    EXPECT_EQ(folder.read(longest), "kept");
    EXPECT_EQ(folder.read("b\xC3\xA4r.chk"), reportOf("data.DAT"));
    EXPECT_FALSE(folder.exists("B\x86R.CHK"));
    EXPECT_EQ(folder.read("DATA.DAT"), folder.read("data.DAT")) << "the file checked stays as it was";
    EXPECT_EQ(folder.read(folders + "/x.DAT"), expectedYears(5, 1));
}

TEST_F(CommandLinePipelineE2eTest, EndingSignalsLeaveWholeYearsAndEndByTheSignal) {
    for (const auto& [name, status] : {std::pair{"TERM", 143}, std::pair{"HUP", 129}}) {
        SCOPED_TRACE(name);
        const DetachedRun result =
            // The file of the round before goes first: the wait below is for
            // this run's first bytes.
            run("rm -f long.DAT\n"
                "\"$0\" generate -y 1000000 long.DAT >summary & pid=$!\n"
                "while [ ! -s long.DAT ]; do sleep 0.01; done\n"
                "kill -" +
                std::string(name) + " $pid; wait $pid; echo $?; cat summary");
        std::smatch summary;
        ASSERT_TRUE(std::regex_match(
            result.standardOutput, summary,
            std::regex(std::to_string(status) +
                       "\n([0-9]+) combinations written to long.DAT from seed (-?[0-9]+)\n")))
            << result.standardOutput << result.standardError;
        const std::string written = folder.read("long.DAT");
        ASSERT_EQ(written.size() % yearBytes, 0u) << written.size();
        EXPECT_EQ(std::stoul(summary[1]), written.size() / yearBytes * 365);
        EXPECT_TRUE(written ==
                    expectedYears(std::stoi(summary[2]), static_cast<int>(written.size() / yearBytes)));
    }
}

TEST_F(CommandLinePipelineE2eTest, ASecondEndingSignalEndsAtOnceWhileAWriteWaitsForItsReader) {
    // The reader opens the pipe and never reads: the first signal cannot
    // finish the year, the second ends the program there, by that signal.
    const DetachedRun result =
        run("mkfifo stalled\n"
            "\"$0\" generate -y 1000 - > stalled 2>summary & pid=$!\n"
            "exec 3<stalled\n"
            "until case $(cat /proc/$pid/wchan) in *pipe_write) true;; *) false;; esac; do sleep 0.01; done\n"
            "kill -TERM $pid; sleep 0.2; kill -HUP $pid; wait $pid; echo $?; cat summary");
    EXPECT_EQ(result.standardOutput, "129\n") << result.standardError;
}

TEST_F(CommandLinePipelineE2eTest, AReaderThatLeavesEndsTheCommandQuietly) {
    // Far more than a pipe holds, so the writer is still writing when the
    // reader leaves: a year of draws, a report of many hits.
    std::string hits;
    for (int line = 0; line < 100000; ++line) hits += "911  911\r\n";
    folder.write("hits.DAT", hits);
    const std::string firstLine = expectedYears(5, 1).substr(0, 10);
    expectCases({
        {"{ \"$0\" generate --seed 5 -y 100000 -; echo $? > status; } | head -1; cat status",
         firstLine + "141\n", ""},
        {"{ \"$0\" check hits.DAT -; echo $? > status; } | head -c 2; cat status", "\r\n141\n", ""},
    });
}

TEST_F(CommandLinePipelineE2eTest, MessagesNameTheTrueCause) {
    expectCases({
        {"mkdir folder; \"$0\" generate folder", "", "kelvodrum: folder: is a directory \\(error 70\\)\n", 1},
        {"\"$0\" check folder", "", "kelvodrum: folder: is a directory \\(error 70\\)\n", 1},
        {"exec 9>held.DAT; flock 9; \"$0\" generate held.DAT", "",
         "kelvodrum: held.DAT: in use by another program \\(error 70\\)\n", 1},
        {"\"$0\" generate - >&-", "", "kelvodrum: standard output: is closed \\(error 51\\)\n", 1},
        {"\"$0\" check data.DAT x.chk >&-", "", "kelvodrum: standard output: is closed \\(error 51\\)\n", 1},
        {"\"$0\" check - <&-", "", "kelvodrum: standard input: is closed \\(error 51\\)\n", 1},
        {"\"$0\" --version >&-", "", "kelvodrum: standard output: is closed \\(error 51\\)\n", 1},
        // A named pipe whose reader leaves after ten bytes.
        {"mkfifo pipe; head -c 10 pipe >/dev/null & reader=$!\n"
         "until [ \"$(cat /proc/$reader/wchan)\" = wait_for_partner ]; do sleep 0.01; done\n"
         "\"$0\" generate -y 1000 pipe",
         "", "kelvodrum: pipe: broken pipe \\(error 75\\)\n", 1},
        {"printf '911  911\\r\\n' > one.DAT; \"$0\" check one.DAT one.chk",
         "1 entry checked, 1 hit, report written to one.chk\n", ""},
        {"\"$0\" generate --seed=+5 --years=+1 -", expectedYears(5, 1),
         "365 combinations written to standard output from seed 5\n"},
        {"\"$0\" --help=x", "",
         "kelvodrum: option '--help' takes no value\nTry 'kelvodrum --help' for more information\\.\n", 2},
        {"\"$0\" generate --at '2002-10-05 00:00:00.5'", "",
         "kelvodrum: --at takes the milliseconds as three digits \\('\\.500' for half a second\\), not "
         "'2002-10-05 "
         "00:00:00\\.5'\n.*\n",
         2},
    });
}

}  // namespace
}  // namespace kelvodrum::e2e
