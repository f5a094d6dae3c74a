// The command line through the real binary: its files beside the full-screen
// runs' files, its exit statuses with no terminal at all, Ctrl+C during a long
// generate, and the progress line, shown on a terminal and nowhere else.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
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
using testing::ExitStatus;
using testing::generateOneYear;
using testing::kelvodrumBinary;
using testing::PtySession;
using testing::PtySessionOptions;
using testing::TempFolder;
using testing::waitForMainMenu;

using testing::frozenNoon;
using testing::yearBytes;

class CommandLineE2eTest : public ::testing::Test {
protected:
    PtySessionOptions options(std::vector<std::string> arguments) const {
        PtySessionOptions options;
        options.arguments = std::move(arguments);
        options.workingDirectory = folder_.root().string();
        return options;
    }

    // The command with standard input, output and error away from any terminal.
    DetachedRun run(std::vector<std::string> arguments) const {
        return runWithoutTerminal(options(std::move(arguments)), 60s);
    }

    std::string fileBytes(const std::string& name) const { return folder_.read(name); }
    std::uintmax_t fileSize(const std::string& name) const {
        std::error_code ignored;
        const std::uintmax_t size = std::filesystem::file_size(folder_.root() / name, ignored);
        return ignored ? 0 : size;
    }

    // Pumps the session until the file holds something.
    ::testing::AssertionResult waitForBytes(PtySession& session, const std::string& name) {
        return session.waitFor([&] { return fileSize(name) > 0; }, "bytes in " + name, 30s);
    }

    // The sessions end before the folder is removed: each test holds its own.
    TempFolder folder_{"kelvodrum-command", TempFolder::Access::owner};
};

TEST_F(CommandLineE2eTest, GenerateWritesTheFullScreenRunsFileForTheSameMoment) {
    {
        PtySessionOptions screenRun = options({});
        screenRun.faketime = frozenNoon;
        PtySession session(screenRun);
        ASSERT_TRUE(waitForMainMenu(session));
        ASSERT_TRUE(generateOneYear(session, "screen.DAT"));
    }
    const std::string screenBytes = fileBytes("screen.DAT");
    ASSERT_EQ(screenBytes.size(), yearBytes);

    const DetachedRun at = run({"generate", "--at", frozenNoon, "at.DAT"});
    EXPECT_TRUE(at.status.exitedWith(0)) << at.status.describe() << at.standardError;
    EXPECT_EQ(at.standardOutput, "365 combinations written to at.DAT from seed 41209926\n");
    EXPECT_EQ(at.standardError, "");
    EXPECT_EQ(fileBytes("at.DAT"), screenBytes);

    const DetachedRun seed = run({"generate", "--seed=41209926", "-y", "3", "seed.DAT"});
    EXPECT_TRUE(seed.status.exitedWith(0)) << seed.status.describe() << seed.standardError;
    EXPECT_EQ(seed.standardOutput, "1095 combinations written to seed.DAT from seed 41209926\n");
    const std::string threeYears = fileBytes("seed.DAT");
    EXPECT_EQ(threeYears.size(), 3 * yearBytes);
    EXPECT_EQ(threeYears.substr(0, yearBytes), screenBytes);

    // Without --at the clock seeds it, read as the screen run reads it.
    PtySessionOptions clock = options({"generate", "clock.DAT"});
    clock.faketime = frozenNoon;
    const DetachedRun fromClock = runWithoutTerminal(clock, 60s);
    EXPECT_TRUE(fromClock.status.exitedWith(0)) << fromClock.status.describe() << fromClock.standardError;
    EXPECT_EQ(fileBytes("clock.DAT"), screenBytes);
}

TEST_F(CommandLineE2eTest, CheckWritesTheFullScreenChecksReport) {
    const DetachedRun generated = run({"generate", "--seed", "911", "--years", "20", "data.DAT"});
    ASSERT_TRUE(generated.status.exitedWith(0)) << generated.standardError;
    {
        PtySession session(options({}));
        ASSERT_TRUE(waitForMainMenu(session));
        ASSERT_TRUE(checkFile(session, "data.DAT", "screen.chk"));
    }
    const std::string screenReport = fileBytes("SCREEN.CHK");
    ASSERT_FALSE(screenReport.empty());

    const DetachedRun checked = run({"check", "data.DAT", "command.chk"});
    EXPECT_TRUE(checked.status.exitedWith(0)) << checked.status.describe() << checked.standardError;
    // The screen upper-cases the report's name; the command line uses it as given.
    EXPECT_EQ(fileBytes("command.chk"), screenReport);
    EXPECT_TRUE(
        std::regex_match(checked.standardOutput,
                         std::regex("7300 entries checked, [0-9]+ hits?, report written to command.chk\n")))
        << checked.standardOutput;
    EXPECT_EQ(checked.standardError, "");
}

TEST_F(CommandLineE2eTest, ExitStatusesWithNoTerminalAtAll) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string standardOutput;  // a regular expression
        std::string standardError;   // a regular expression
    };
    const std::string usageHint = "kelvodrum: .*\nTry 'kelvodrum --help' for more information.\n";
    const std::vector<Case> cases = {
        {{"--help"}, 0, "Usage: kelvodrum [^]*generate[^]*check[^]*", ""},
        {{"-V"}, 0, "kelvodrum [0-9]+\\.[0-9]+\\.[0-9]+\nCopyright \\(C\\) [^]*", ""},
        {{"generate", "--years", "0"}, 2, "", usageHint},
        {{"generate", "--at", "2002-02-30 00:00:00"}, 2, "", usageHint},
        {{"check", "--frob"}, 2, "", usageHint},
        {{"frob"}, 2, "", usageHint},
        {{"generate", "--seed", "5", "five.DAT"},
         0,
         "365 combinations written to five.DAT from seed 5\n",
         ""},
        {{"generate", "no-such/x.DAT"}, 1, "", "kelvodrum: no-such/x.DAT: path not found \\(error 76\\)\n"},
        {{"generate", "/dev/full"}, 1, "", "kelvodrum: /dev/full: disk full \\(error 61\\)\n"},
        {{"check", "missing.DAT"}, 1, "", "kelvodrum: missing.DAT: file not found \\(error 53\\)\n"},
        {{"check", "five.DAT", "report"},
         0,
         "365 entries checked, [0-9]+ hits?, report written to report\n",
         ""},
        // Quiet: no summary, the files all the same, errors still said.
        {{"generate", "-q", "--seed", "5", "quiet.DAT"}, 0, "", ""},
        {{"check", "--quiet", "five.DAT", "quiet.CHK"}, 0, "", ""},
        {{"check", "-q", "missing.DAT"}, 1, "", "kelvodrum: missing.DAT: file not found \\(error 53\\)\n"},
        {{"generate", "--quiet", "no-such/x.DAT"},
         1,
         "",
         "kelvodrum: no-such/x.DAT: path not found \\(error 76\\)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const DetachedRun result = run(c.arguments);
        EXPECT_TRUE(result.status.exitedWith(c.status)) << result.status.describe();
        EXPECT_TRUE(std::regex_match(result.standardOutput, std::regex(c.standardOutput)))
            << result.standardOutput;
        EXPECT_TRUE(std::regex_match(result.standardError, std::regex(c.standardError)))
            << result.standardError;
    }
    EXPECT_EQ(fileBytes("quiet.DAT"), fileBytes("five.DAT"));
    EXPECT_EQ(fileBytes("quiet.CHK"), fileBytes("report"));
}

// A name holding terminal controls reaches standard output and standard
// error only in the shell's quoted form, never as the raw bytes, while the
// file itself gets its name and the report keeps it byte for byte.
TEST_F(CommandLineE2eTest, NamesWithControlCharactersNeverReachTheTerminalRaw) {
    const std::string clearing = "g\033[2J";
    const std::string titling = "a\033]0;pwned\007b";
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string standardOutput;
        std::string standardError;
    } cases[] = {
        {{"generate", "--seed", "5", clearing},
         0,
         "365 combinations written to 'g'$'\\033''[2J' from seed 5\n",
         ""},
        {{"check", titling}, 1, "", "kelvodrum: 'a'$'\\033'']0;pwned'$'\\a''b': file not found (error 53)\n"},
        {{"check", clearing, titling},
         0,
         "365 entries checked, 0 hits, report written to 'a'$'\\033'']0;pwned'$'\\a''b'\n",
         ""},
        {{"check", clearing, clearing}, 1, "", "kelvodrum: 'g'$'\\033''[2J': is the file being checked\n"},
        {{"generate", "--seed", titling},
         2,
         "",
         "kelvodrum: the seed must be a whole number from -2147483648 to 2147483647, not "
         "'a'$'\\033'']0;pwned'$'\\a''b'\nTry 'kelvodrum --help' for more information.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const DetachedRun result = run(c.arguments);
        EXPECT_TRUE(result.status.exitedWith(c.status)) << result.status.describe();
        EXPECT_EQ(result.standardOutput, c.standardOutput);
        EXPECT_EQ(result.standardError, c.standardError);
    }
    EXPECT_EQ(fileSize(clearing), yearBytes);
    EXPECT_NE(fileBytes(titling).find("File: " + clearing + "\r\n"), std::string::npos);
}

// A file whose lines end in LF alone checks as its bytes say, entries running
// together, and one line on standard error says why and how to mend it.
TEST_F(CommandLineE2eTest, CheckSaysWhenTheFileHasLineFeedsAlone) {
    folder_.write("lf.txt", "101  101\n102  555\n911  911\n");
    folder_.write("crlf.txt", "101  101\r\n102  555\r\n911  911\r\n");
    const std::string note =
        ": lines end in LF alone, but each entry must end in CR LF; convert with: unix2dos";
    const struct {
        std::string script;  // "$0" is the program
        std::string standardOutput;
        std::string standardError;
    } cases[] = {
        {"\"$0\" check lf.txt lf.chk", "2 entries checked, 0 hits, report written to lf.chk\n",
         "kelvodrum: lf.txt" + note + " 'lf.txt' (or sed -i 's/$/\\r/' 'lf.txt')\n"},
        {"\"$0\" check -q lf.txt lf.chk", "",
         "kelvodrum: lf.txt" + note + " 'lf.txt' (or sed -i 's/$/\\r/' 'lf.txt')\n"},
        {"\"$0\" check - stdin.chk < lf.txt", "2 entries checked, 0 hits, report written to stdin.chk\n",
         "kelvodrum: standard input" + note + " (or sed 's/$/\\r/')\n"},
        {"\"$0\" check crlf.txt crlf.chk", "3 entries checked, 2 hits, report written to crlf.chk\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const DetachedRun result = testing::runShellScript(c.script, options({}), 60s);
        EXPECT_TRUE(result.status.exitedWith(0)) << result.status.describe();
        EXPECT_EQ(result.standardOutput, c.standardOutput);
        EXPECT_EQ(result.standardError, c.standardError);
    }
}

TEST_F(CommandLineE2eTest, CtrlCStopsALongGenerateAfterAWholeYear) {
    PtySession session(options({"generate", "--years", "1000000", "long.DAT"}));
    ASSERT_TRUE(waitForBytes(session, "long.DAT"));
    session.send("\x03");
    const ExitStatus status = session.waitExit(30s);
    EXPECT_EQ(status.shellStatus(), 130) << status.describe();
    EXPECT_EQ(status.kind, ExitStatus::Kind::signaled) << "ends by SIGINT, so a calling shell stops too";

    const std::uintmax_t size = fileSize("long.DAT");
    EXPECT_GT(size, 0u);
    EXPECT_EQ(size % yearBytes, 0u) << size;
    const std::string summary =
        std::to_string(size / yearBytes * 365) + " combinations written to long.DAT from seed ";
    EXPECT_NE(session.screenText().find(summary), std::string::npos) << summary << "\n"
                                                                     << session.screenDump();
}

TEST_F(CommandLineE2eTest, GenerateProgressShowsOnATerminalAndIsErasedAtTheEnd) {
    // The most years there are, to a device that takes them all at once: the
    // run lasts past the second after which the progress line shows.
    PtySession session(options({"generate", "--years", "5883516", "/dev/null"}));
    ASSERT_TRUE(
        session.waitFor([&] { return session.showsText(1, 1, "generate: "); }, "the progress line", 30s))
        << session.screenDump();
    EXPECT_TRUE(std::regex_search(session.rowText(1),
                                  std::regex("^generate: [0-9]+ of 5883516 years written \\([0-9]+%\\)")))
        << session.rowText(1);
    session.send("\x03");
    EXPECT_EQ(session.waitExit(30s).shellStatus(), 130);
    EXPECT_EQ(session.screenText().find("years written"), std::string::npos) << session.screenDump();
    EXPECT_TRUE(std::regex_search(session.rowText(1),
                                  std::regex("^[0-9]+ combinations written to /dev/null from seed ")))
        << session.screenDump();
}

TEST_F(CommandLineE2eTest, QuietShowsNoProgressOnATerminal) {
    PtySession session(options({"generate", "--quiet", "--years", "5883516", "/dev/null"}));
    // Well past the second after which a progress line would be drawn.
    const auto shownBy = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < shownBy) session.pump(100ms);
    session.send("\x03");
    EXPECT_EQ(session.waitExit(30s).shellStatus(), 130);
    // The terminal's own echo of Ctrl+C and nothing else.
    EXPECT_EQ(session.rowText(1).find_first_not_of(" ", 2), std::string::npos) << session.screenDump();
    EXPECT_EQ(session.screenText().find_first_not_of(" \n", session.screenText().find('\n')),
              std::string::npos)
        << session.screenDump();
}

TEST_F(CommandLineE2eTest, NoProgressWhenStandardErrorIsAPipe) {
    PtySessionOptions piped =
        options({"-c", "\"$0\" generate --years 1000000 long.DAT 2>&1 >/dev/null | cat", kelvodrumBinary()});
    piped.program = "/bin/sh";
    PtySession session(piped);
    ASSERT_TRUE(waitForBytes(session, "long.DAT"));
    // Well past the second after which a terminal would show the progress line.
    session.pump(1500ms);
    session.send("\x03");
    session.waitExit(30s);
    EXPECT_GT(fileSize("long.DAT"), 0u);
    EXPECT_EQ(session.transcript().find("years written"), std::string::npos) << session.screenDump();
}

TEST_F(CommandLineE2eTest, CheckProgressShowsBytesReadOfTheFileSize) {
    // About 40 MB of lines in the output file format.
    {
        std::ofstream out(folder_.root() / "big.DAT", std::ios::binary);
        const std::string year = [] {
            std::string lines;
            for (int day = 0; day < 365; ++day) lines += "101  741\r\n";
            return lines;
        }();
        for (int year_ = 0; year_ < 11000; ++year_) out << year;
    }
    PtySession session(options({"check", "big.DAT"}));
    // Held still for more than a second once the file is open, so that the
    // rest of the reading comes after the progress line's first second. The
    // open file's link in /proc names it with every symbolic link resolved.
    const std::filesystem::path openFile = std::filesystem::canonical(folder_.root() / "big.DAT");
    const auto holdsTheFile = [&] {
        std::error_code ignored;
        for (const auto& entry :
             std::filesystem::directory_iterator("/proc/" + std::to_string(session.pid()) + "/fd", ignored)) {
            if (std::filesystem::read_symlink(entry.path(), ignored) == openFile) return true;
        }
        return false;
    };
    while (!holdsTheFile() && session.running()) {
    }
    session.kill(SIGSTOP);
    usleep(1'200'000);
    session.kill(SIGCONT);
    ASSERT_TRUE(session.waitExit(120s).exitedWith(0)) << session.screenDump();
    EXPECT_TRUE(std::regex_search(
        session.transcript(),
        std::regex("check: [0-9]+ of " + std::to_string(fileSize("big.DAT")) + " bytes read \\([0-9]+%\\)")))
        << session.screenDump();
    EXPECT_EQ(session.screenText().find("bytes read"), std::string::npos) << session.screenDump();
    EXPECT_TRUE(session.showsText(1, 1, "4015000 entries checked, ")) << session.screenDump();
}

}  // namespace
}  // namespace kelvodrum::e2e
