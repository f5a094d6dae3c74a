// CHECK from the main menu to the report on disk, in a real terminal: the
// explanation screen and its two prompts, the summary box, the file-error
// screen and the repeat question.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "support/expected_output.h"
#include "support/process_status.h"
#include "support/pty_session.h"
#include "support/screen_steps.h"
#include "support/temp_folder.h"
#include "support/utf8_text.h"

namespace kelvodrum::e2e {
namespace {

using testing::biosColour;
using testing::checkFile;
using testing::generateOneYear;
using testing::processorTicks;
using testing::PtySession;
using testing::PtySessionOptions;
using testing::ScreenCell;
using testing::TempFolder;
using testing::typeCheckNames;
using testing::utf8;
using testing::waitForCheckFirstPrompt;
using testing::waitForCheckSecondPrompt;
using testing::waitForCheckSummary;
using testing::waitForMainMenu;

// Palette indices that biosColour of a terminal cell is compared against.
constexpr int black = 0;
constexpr int green = 2;
constexpr int yellow = 14;

// The shade characters are matched in UTF-8 because the sessions run under a UTF-8 locale by
// default.
const std::string lightShade = utf8(U'\u2591');
const std::string darkShade = utf8(U'\u2593');

// Two years of lines, every one a miss but entry 42 (211, 211) and entry 619 (911, 911).
std::string twoYearsWithTwoHits() {
    std::string bytes;
    // Each line is two three-digit numbers, two spaces apart, ending in CR LF. The 730 lines are
    // what "Total combinations:  730" counts.
    for (int entry = 1; entry <= 730; ++entry) {
        if (entry == 42) {
            bytes += "211  211\r\n";
        } else if (entry == 619) {
            bytes += "911  911\r\n";
        } else {
            bytes += "101  741\r\n";
        }
    }
    return bytes;
}

// Fixed runs of spaces for indenting the expected report lines.
std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

// The exact bytes of the report expected for twoYearsWithTwoHits. It has a leading CR LF, a header
// indented 14 spaces, rules of 50 dashes, and one row per hit with its line number right-aligned
// in 8 columns. It ends with 730 / 2 = 365 to 1. fileToCheck goes in as given, so callers pass the
// name in the bytes the program records.
std::string reportOfTwoHits(const std::string& fileToCheck) {
    const std::string crlf = "\r\n";
    const std::string rule = std::string(50, '-') + crlf;
    return crlf + blanks(14) + "Pick3-Equal-to-Date Checking" + crlf + blanks(14) + "File: " + fileToCheck +
           crlf + blanks(14) + "Total combinations:  730 " + crlf + crlf + rule +
           "    Line #    Date      Pick3" + crlf + rule + "      42" + blanks(6) + " 211 " + blanks(5) +
           " 211 " + crlf + "     619" + blanks(6) + " 911 " + blanks(5) + " 911 " + crlf + rule + blanks(9) +
           "Total Hits:   2 " + crlf + blanks(9) + "      Odds:   730 / 2 = 365 to 1" + crlf + rule;
}

class CheckE2eTest : public ::testing::Test {
protected:
    // Each call replaces session_, which ends any earlier program first. The program runs in the
    // temporary folder with its clock frozen at frozenNoon, and an optional limit on file size.
    // Failing to reach the main menu is marked but does not stop the test.
    PtySession& start(std::optional<rlim_t> fileSizeLimit = std::nullopt, std::string locale = "C.UTF-8") {
        PtySessionOptions options;
        options.workingDirectory = folder_.root().string();
        options.faketime = testing::frozenNoon;
        options.fileSizeLimit = fileSizeLimit;
        options.locale = std::move(locale);
        session_ = std::make_unique<PtySession>(options);
        EXPECT_TRUE(waitForMainMenu(*session_));
        return *session_;
    }

    // Names are relative to the temporary folder the program runs in.
    void writeFile(const std::string& name, const std::string& bytes) const { folder_.write(name, bytes); }

    std::string fileBytes(const std::string& name) const { return folder_.read(name); }

    // The session goes first, so the program has ended before its folder is removed.
    TempFolder folder_{"kelvodrum-check", TempFolder::Access::owner};
    std::unique_ptr<PtySession> session_;
};

// The first frame covers columns 14 to 64, which is 51 cells, on rows 13 and 15, with its sides at
// columns 14 and 64 on row 14 and nothing at 65. After Enter, the dark-shade frame on rows 17 to
// 19 is added.
TEST_F(CheckE2eTest, ExplanationScreenFramesBothPrompts) {
    writeFile("Kelvodrum.DAT", twoYearsWithTwoHits());
    PtySession& session = start();
    session.send("c");
    ASSERT_TRUE(waitForCheckFirstPrompt(session));
    EXPECT_TRUE(session.showsText(4, 5, "is equal to its date expressed in the American format;"));
    EXPECT_TRUE(session.showsText(5, 5, "e.g. combination: 911; date: Sept. 11 (9/11 => 911."));
    EXPECT_TRUE(session.showsText(7, 5, "*** Default filenames: Kelvodrum.DAT; Kelvodrum.CHK."));
    std::string shadeRow;
    for (int i = 0; i < 51; ++i) shadeRow += lightShade;
    EXPECT_TRUE(session.showsText(13, 14, shadeRow));
    EXPECT_TRUE(session.showsText(15, 14, shadeRow));
    EXPECT_TRUE(session.showsText(14, 14, lightShade));
    EXPECT_TRUE(session.showsText(14, 64, lightShade));
    EXPECT_FALSE(session.showsText(13, 65, lightShade));
    EXPECT_TRUE(session.cursorVisible());
    // The explanation text from row 3, column 5 is expected in yellow on green.
    const ScreenCell text = session.cell(3, 5);
    EXPECT_EQ(biosColour(text.foreground), yellow);
    EXPECT_EQ(biosColour(text.background), green);

    // Enter on an empty field takes the default name and moves on to the second prompt.
    session.send("\r");
    ASSERT_TRUE(waitForCheckSecondPrompt(session));
    EXPECT_TRUE(session.showsText(17, 14, darkShade));
    EXPECT_TRUE(session.showsText(17, 64, darkShade));
    EXPECT_TRUE(session.showsText(18, 64, darkShade));
    EXPECT_TRUE(session.showsText(19, 14, darkShade));
    // The first frame stays on view.
    EXPECT_TRUE(session.showsText(14, 14, lightShade));
}

// Empty answers to both prompts select Kelvodrum.DAT and Kelvodrum.CHK.
TEST_F(CheckE2eTest, DefaultNamesReadTheOutputFileAndWriteTheReport) {
    writeFile("Kelvodrum.DAT", twoYearsWithTwoHits());
    PtySession& session = start();
    ASSERT_TRUE(checkFile(session, "", ""));

    EXPECT_EQ(fileBytes("Kelvodrum.CHK"), reportOfTwoHits("Kelvodrum.DAT"));
    // The default report name keeps its mixed case and is not upper-cased as a typed name is.
    EXPECT_FALSE(folder_.exists("KELVODRUM.CHK"));

    // The summary box has double-line corners at (10, 15), (10, 56), (13, 15) and (13, 56), drawn
    // black on yellow.
    EXPECT_TRUE(session.showsText(11, 16, "     Combinations checked: 730 ")) << session.screenDump();
    const ScreenCell corner = session.cell(10, 15);
    EXPECT_EQ(corner.glyph, U'\u2554');
    EXPECT_EQ(biosColour(corner.foreground), black);
    EXPECT_EQ(biosColour(corner.background), yellow);
    EXPECT_TRUE(session.showsText(10, 56, utf8(U'\u2557')));
    EXPECT_TRUE(session.showsText(13, 15, utf8(U'\u255A')));
    EXPECT_TRUE(session.showsText(13, 56, utf8(U'\u255D')));
    const ScreenCell border = session.cell(11, 56);
    EXPECT_EQ(border.glyph, U'\u2551');
    EXPECT_EQ(biosColour(border.background), yellow);
    // The line is printed from column 16: 5 spaces, "Combinations", a space, "checked:" and a
    // space run to column 42, so the '7' of 730 is at column 43.
    const ScreenCell count = session.cell(11, 43);
    EXPECT_EQ(count.glyph, U'7');
    EXPECT_EQ(biosColour(count.foreground), yellow);
    EXPECT_EQ(biosColour(count.background), black);
    // Inside the box, past the count, the cells keep the colours of the cleared screen.
    EXPECT_EQ(biosColour(session.cell(11, 50).background), green);
    EXPECT_EQ(biosColour(session.cell(12, 55).background), black);
}

// Only the last part of a typed report path is upper-cased: results/report.chk becomes
// results/REPORT.CHK in the existing lower-case folder. The data name is opened as typed.
TEST_F(CheckE2eTest, TypedNamesReadAsTypedAndUpperCaseTheReportsOwnName) {
    writeFile("data.dat", twoYearsWithTwoHits());
    std::filesystem::create_directory(folder_.root() / "results");
    PtySession& session = start();
    ASSERT_TRUE(checkFile(session, "data.dat", "results/report.chk"));

    EXPECT_EQ(fileBytes("results/REPORT.CHK"), reportOfTwoHits("data.dat"));
    EXPECT_FALSE(folder_.exists("results/report.chk"));
    EXPECT_FALSE(folder_.exists("RESULTS"));
    EXPECT_TRUE(session.showsText(11, 16, "     Combinations checked: 730 "));

    // Another run from the summary, this time with a name in the current folder.
    session.send("y");
    // No "c" is sent, because the 'y' at the summary has already reopened CHECK's prompts.
    ASSERT_TRUE(typeCheckNames(session, "data.dat", "report.chk"));
    ASSERT_TRUE(waitForCheckSummary(session));
    EXPECT_EQ(fileBytes("REPORT.CHK"), reportOfTwoHits("data.dat"));
}

TEST_F(CheckE2eTest, TypedNamesReachTheFileSystemInTheLocalesEncoding) {
    // The user types UTF-8; the screen keeps code page 437 codes (0x84 is a
    // with diaeresis, 0x8E its capital), which a UTF-8 locale turns back into
    // UTF-8 for the file system and any other locale leaves as they are.
    const struct {
        // dataFile and reportFile are the names as they must appear on disk under that locale.
        std::string locale;
        std::string dataFile;
        std::string reportFile;
    } cases[] = {
        {"C.UTF-8", "M\u00e4rz.dat", "\u00c4RGER.CHK"},
        {"C", "M\x84rz.dat", "\x8eRGER.CHK"},
    };
    // Each case starts its own session under its locale and removes both files afterwards, so the
    // next case finds a clean folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        writeFile(c.dataFile, twoYearsWithTwoHits());
        PtySession& session = start(std::nullopt, c.locale);
        // The same UTF-8 is typed in every case. The locale alone decides the bytes on disk, and
        // the report name is upper-cased to the capital.
        ASSERT_TRUE(checkFile(session, "M\u00e4rz.dat", "\u00e4rger.chk"));
        ASSERT_TRUE(folder_.exists(c.reportFile)) << session.screenDump();
        // The report names the file as the screen holds it, in code page 437.
        EXPECT_EQ(fileBytes(c.reportFile), reportOfTwoHits("M\x84rz.dat"));
        // The program is ended before the files it used are removed.
        session_.reset();
        std::filesystem::remove(folder_.root() / c.dataFile);
        std::filesystem::remove(folder_.root() / c.reportFile);
    }
}

// A missing data file shows the error screen and writes no report. Any key then starts CHECK over.
TEST_F(CheckE2eTest, MissingFileShowsTheErrorScreenThenStartsOver) {
    PtySession& session = start();
    session.send("c");
    ASSERT_TRUE(typeCheckNames(session, "missing.dat", ""));
    ASSERT_TRUE(session.waitForText(8, 23, "**** ERROR! ****")) << session.screenDump();
    ASSERT_TRUE(session.waitForText(16, 5, "... Press <Spacebar> to resume or Ctrl+Break to abort ... "))
        << session.screenDump();
    EXPECT_FALSE(folder_.exists("Kelvodrum.CHK"));

    // The key that ends the error screen is not typed into the next prompt.
    session.send("n");
    ASSERT_TRUE(waitForCheckFirstPrompt(session));
    // The field's first cell is still blank.
    EXPECT_TRUE(session.showsText(14, 46, " "));

    // The default file, once it exists, is read on the next try.
    writeFile("Kelvodrum.DAT", "101  101\r\n");
    // Both defaults again, now that Kelvodrum.DAT holds a single line, so one entry is counted.
    ASSERT_TRUE(typeCheckNames(session, "", ""));
    ASSERT_TRUE(waitForCheckSummary(session));
    EXPECT_TRUE(session.showsText(11, 16, "     Combinations checked: 1 "));
}

// A report named like the file being checked, by the same name, another
// case of it that upper-casing makes the same, or a link, is never written:
// the error screen, the data as it was, and CHECK from its start again.
TEST_F(CheckE2eTest, AReportThatWouldReplaceTheFileCheckedGoesToTheErrorScreen) {
    // "2024" against itself is the same name, and "data.dat" matches DATA.DAT once it is
    // upper-cased. LINK.DAT is a symbolic link to DATA.DAT, tried as either the data or the
    // report.
    writeFile("2024", twoYearsWithTwoHits());
    writeFile("DATA.DAT", twoYearsWithTwoHits());
    std::filesystem::create_symlink("DATA.DAT", folder_.root() / "LINK.DAT");
    PtySession& session = start();
    session.send("c");
    const struct {
        std::string fileToCheck;
        std::string reportName;
    } cases[] = {
        {"2024", "2024"}, {"DATA.DAT", "data.dat"}, {"DATA.DAT", "link.dat"}, {"LINK.DAT", "data.dat"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileToCheck + " / " + c.reportName);
        ASSERT_TRUE(typeCheckNames(session, c.fileToCheck, c.reportName));
        ASSERT_TRUE(session.waitForText(8, 23, "**** ERROR! ****")) << session.screenDump();
        // Neither data file is changed by a refused report.
        EXPECT_EQ(fileBytes("2024"), twoYearsWithTwoHits());
        EXPECT_EQ(fileBytes("DATA.DAT"), twoYearsWithTwoHits());
        // Space leaves the error screen and returns to the first prompt, where the next case
        // answers.
        session.send(" ");
        ASSERT_TRUE(waitForCheckFirstPrompt(session));
    }
    // Another name is written as ever.
    ASSERT_TRUE(typeCheckNames(session, "DATA.DAT", "report"));
    ASSERT_TRUE(waitForCheckSummary(session));
    EXPECT_EQ(fileBytes("REPORT"), reportOfTwoHits("DATA.DAT"));
}

TEST_F(CheckE2eTest, FileEndingInAnEmptyLineGoesToTheErrorScreen) {
    // One entry followed by an extra CR LF, so the file ends in an empty line.
    writeFile("Kelvodrum.DAT", "101  741\r\n\r\n");
    PtySession& session = start();
    session.send("c");
    ASSERT_TRUE(typeCheckNames(session, "", ""));
    ASSERT_TRUE(session.waitForText(8, 23, "**** ERROR! ****")) << session.screenDump();
    // No report is written for a file that fails while it is read.
    EXPECT_FALSE(folder_.exists("Kelvodrum.CHK"));
}

// An empty data file checks 0 entries, and its report says there are no odds.
TEST_F(CheckE2eTest, NoReturnsToTheMenuAndAnyOtherKeyRepeats) {
    writeFile("Kelvodrum.DAT", "");
    PtySession& session = start();
    ASSERT_TRUE(checkFile(session, "", ""));
    EXPECT_TRUE(session.showsText(11, 16, "     Combinations checked: 0 "));
    EXPECT_NE(fileBytes("Kelvodrum.CHK").find("No hits, no odds to calculate."), std::string::npos);

    // F10 is another run, with empty names again.
    session.send("\x1b[21~");
    ASSERT_TRUE(waitForCheckFirstPrompt(session));
    EXPECT_TRUE(session.showsText(14, 46, " "));
    ASSERT_TRUE(typeCheckNames(session, "", ""));
    ASSERT_TRUE(waitForCheckSummary(session));

    // An upper-case N also counts as no.
    session.send("N");
    ASSERT_TRUE(waitForMainMenu(session));
    EXPECT_TRUE(session.waitForText(22, 16, utf8(U'\u2502') + "  <X> Exit Program")) << session.screenDump();
}

// GENERATE with the default name writes one year, and 'n' returns to the menu. CHECK with default
// names then reads that same file as 365 entries.
TEST_F(CheckE2eTest, ReadsBackWhatGenerateWrote) {
    PtySession& session = start();
    ASSERT_TRUE(generateOneYear(session, ""));
    session.send("n");
    ASSERT_TRUE(waitForMainMenu(session));

    ASSERT_TRUE(checkFile(session, "", ""));
    EXPECT_TRUE(session.showsText(11, 16, "     Combinations checked: 365 ")) << session.screenDump();
    const std::string report = fileBytes("Kelvodrum.CHK");
    EXPECT_NE(report.find("Total combinations:  365 \r\n"), std::string::npos) << report;
}

TEST_F(CheckE2eTest, AFifoIsReadAsWhatItsWriterSends) {
    ASSERT_EQ(::mkfifo(folder_.path("feed.dat").c_str(), 0666), 0);
    // A reader held by the test keeps the FIFO's bytes until the program
    // opens it, whenever that is; the writer sends half, then the rest. Both
    // are closed on exec, so the program holds neither end itself.
    const int holder = ::open(folder_.path("feed.dat").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = ::open(folder_.path("feed.dat").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_GE(writer, 0);
    const std::string bytes = twoYearsWithTwoHits();
    const std::size_t half = bytes.size() / 2;
    // The first half is waiting before the program even starts.
    ASSERT_EQ(::write(writer, bytes.data(), half), static_cast<ssize_t>(half));

    PtySession& session = start();
    session.send("c");
    ASSERT_TRUE(typeCheckNames(session, "feed.dat", ""));
    // Gives the program 200 ms to read the first half and wait for more before the rest is
    // written.
    session.pump(std::chrono::milliseconds{200});
    ASSERT_EQ(::write(writer, bytes.data() + half, bytes.size() - half),
              static_cast<ssize_t>(bytes.size() - half));
    ::close(writer);
    ASSERT_TRUE(waitForCheckSummary(session));
    ::close(holder);
    EXPECT_TRUE(session.showsText(11, 16, "     Combinations checked: 730 ")) << session.screenDump();
    EXPECT_EQ(fileBytes("Kelvodrum.CHK"), reportOfTwoHits("feed.dat"));
}

TEST_F(CheckE2eTest, AFifoWaitsAsleepForAWriterThatComesLater) {
    ASSERT_EQ(::mkfifo(folder_.path("later.dat").c_str(), 0666), 0);
    PtySession& session = start();
    session.send("c");
    ASSERT_TRUE(typeCheckNames(session, "later.dat", ""));
    ASSERT_TRUE(session.waitForText(13, 30, "Checking for winners...")) << session.screenDump();
    // A second with no writer: the check waits, asleep, rather than reading
    // the FIFO as empty.
    const long ticksBefore = processorTicks(session.pid());
    session.pump(std::chrono::seconds{1});
    EXPECT_TRUE(session.showsText(13, 30, "Checking for winners...")) << session.screenDump();
    EXPECT_LE(processorTicks(session.pid()) - ticksBefore, 2) << "the wait used the processor";

    // A writer that comes late must still be read in full by the check that waited for it.
    const int writer = ::open(folder_.path("later.dat").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string bytes = twoYearsWithTwoHits();
    ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(writer);
    ASSERT_TRUE(waitForCheckSummary(session));
    EXPECT_TRUE(session.showsText(11, 16, "     Combinations checked: 730 ")) << session.screenDump();
    EXPECT_EQ(fileBytes("Kelvodrum.CHK"), reportOfTwoHits("later.dat"));
}

// A writer that opens and closes without writing leaves the FIFO checked as an empty file. The
// summary row matches the real empty file's, and the report differs only in the name.
TEST_F(CheckE2eTest, AFifoWhoseWriterComesAndGoesEmptyReadsAsAnEmptyFile) {
    writeFile("empty.dat", "");
    ASSERT_EQ(::mkfifo(folder_.path("nothing.dat").c_str(), 0666), 0);
    PtySession& session = start();
    ASSERT_TRUE(checkFile(session, "empty.dat", "empty.chk"));
    const std::string summaryOfEmpty = session.rowText(11);
    session.send("y");
    ASSERT_TRUE(typeCheckNames(session, "nothing.dat", "nothing.chk"));
    ASSERT_TRUE(session.waitForText(13, 30, "Checking for winners...")) << session.screenDump();
    // Lets the check reach its wait on the FIFO before the writer appears.
    session.pump(std::chrono::milliseconds{200});
    const int writer = ::open(folder_.path("nothing.dat").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ::close(writer);
    ASSERT_TRUE(waitForCheckSummary(session));

    EXPECT_EQ(session.rowText(11), summaryOfEmpty);
    std::string expected = fileBytes("EMPTY.CHK");
    ASSERT_FALSE(expected.empty());
    // Swaps the 9-character "empty.dat" in the header for "nothing.dat" to build the expected
    // report.
    expected.replace(expected.find("empty.dat"), 9, "nothing.dat");
    EXPECT_EQ(fileBytes("NOTHING.CHK"), expected);
}

TEST_F(CheckE2eTest, CtrlBackslashEndsTheWaitForAFifoWriterAtOnce) {
    ASSERT_EQ(::mkfifo(folder_.path("never.dat").c_str(), 0666), 0);
    PtySession& session = start();
    session.send("c");
    ASSERT_TRUE(typeCheckNames(session, "never.dat", ""));
    ASSERT_TRUE(session.waitForText(13, 30, "Checking for winners...")) << session.screenDump();
    session.pump(std::chrono::milliseconds{200});
    session.send("\x1c");
    EXPECT_TRUE(session.waitExit().exitedWith(131));
    ASSERT_TRUE(session.termiosAfterExit());
    EXPECT_TRUE(testing::sameTerminalSettings(session.termiosBefore(), *session.termiosAfterExit()));
    EXPECT_TRUE(session.cursorVisible());
    EXPECT_FALSE(folder_.exists("Kelvodrum.CHK"));
}

// A 200-byte limit on file size stops the report part way. The error screen shows, the file holds
// exactly the first 200 bytes of the full report, and Space returns to CHECK's first prompt.
TEST_F(CheckE2eTest, AReportPastTheFileSizeLimitShowsTheErrorScreenAndKeepsWhatFits) {
    writeFile("Kelvodrum.DAT", twoYearsWithTwoHits());
    constexpr rlim_t limit = 200;
    PtySession& session = start(limit);
    session.send("c");
    ASSERT_TRUE(typeCheckNames(session, "", ""));
    ASSERT_TRUE(session.waitForText(8, 23, "**** ERROR! ****")) << session.screenDump();
    EXPECT_EQ(fileBytes("Kelvodrum.CHK"), reportOfTwoHits("Kelvodrum.DAT").substr(0, limit));

    session.send(" ");
    ASSERT_TRUE(waitForCheckFirstPrompt(session));
}

}  // namespace
}  // namespace kelvodrum::e2e
