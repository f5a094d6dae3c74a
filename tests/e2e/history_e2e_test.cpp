// `kelvodrum history` through the real binary, with no terminal: files made
// of the rows New York and Texas publish, hand-made histories in each form
// with known hits, several files and standard input, and each kind of bad
// input, which fails with one line and nothing on standard output.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/detached_run.h"
#include "support/published_histories.h"
#include "support/temp_folder.h"

namespace kelvodrum::e2e {
namespace {

using namespace std::chrono_literals;
using testing::DetachedRun;
using testing::newYorkHeader;
using testing::newYorkPublishedRows;
using testing::newYorkRow;
using testing::PtySessionOptions;
using testing::TempFolder;
using testing::texasPublishedRows;

// Each test gets its own owner-only temporary folder as the working directory, so files written by
// one test never reach another. The program runs without a terminal, so these tests see only its
// exit status and its two output streams.
class HistoryE2eTest : public ::testing::Test {
protected:
    // Runs the program's history command, with "history" put in front of the given arguments so
    // each caller passes only options and file names, under a 60-second limit.
    DetachedRun run(std::vector<std::string> arguments) const {
        PtySessionOptions options;
        options.arguments = std::move(arguments);
        options.arguments.insert(options.arguments.begin(), "history");
        options.workingDirectory = folder_.root().string();
        return testing::runWithoutTerminal(options, 60s);
    }
    // A shell script run in the folder, "$0" the program.
    DetachedRun script(const std::string& text) const {
        PtySessionOptions options;
        options.workingDirectory = folder_.root().string();
        // The same folder and limit as run; the script names the subcommand itself, as in "$0"
        // history.
        return testing::runShellScript(text, options, 60s);
    }
    // Writes into the test's folder, where run and script find the file by its relative name.
    void write(const std::string& name, const std::string& bytes) const { folder_.write(name, bytes); }

    TempFolder folder_{"kelvodrum-history", TempFolder::Access::owner};
};

TEST_F(HistoryE2eTest, ThePublishedRowsOfNewYorkAndTexasTogether) {
    // New York's file gets its header and a CR LF before the published rows; Texas's rows need no
    // header line.
    write("ny.csv", newYorkHeader + "\r\n" + newYorkPublishedRows);
    write("pick3day.csv", texasPublishedRows);
    const DetachedRun result = run({"ny.csv", "pick3day.csv"});
    EXPECT_TRUE(result.status.exitedWith(0)) << result.status.describe() << result.standardError;
    // No published draw is a hit. Expected matches Eligible times one in a thousand (2 gives
    // 0.002, 6 gives 0.006), and with no hits P(>= hits) is 1. All sums the rows: 2 + 2 + 5 = 9
    // draws and 2 + 2 + 2 = 6 eligible.
    EXPECT_EQ(result.standardOutput,
              "Draw time   First       Last        Draws  Eligible  Hits  Expected  P(>= hits)\n"
              "Midday      2018-08-05  2019-01-05      2         2     0     0.002           1\n"
              "Evening     2018-08-05  2019-01-05      2         2     0     0.002           1\n"
              "Pick 3 Day  2007-11-10  2026-10-21      5         2     0     0.002           1\n"
              "All         2007-11-10  2026-10-21      9         6     0     0.006           1\n"
              "\n"
              "No draw equals its date.\n");
    EXPECT_EQ(result.standardError, "");
}

TEST_F(HistoryE2eTest, HandMadeHistoriesInEachFormWithTheirHits) {
    // New York's form with LF line ends: the evening draw of 2002-09-11,
    // blank midday cells in 1980, an October draw of 101 that cannot be a
    // hit, and 002.
    write("ny.csv", newYorkHeader + "\n" + newYorkRow("09/02/1980", "", "123") + "\n" +
                        newYorkRow("09/11/2002", "601", "911") + "\n" +
                        newYorkRow("10/01/2002", "101", "002") + "\n");
    // The plain form with CR LF, a quoted draw time holding a comma, and 229
    // on a February 29.
    write("plain.txt", "2024-02-29,229\r\n2024-03-01\t002\r\n2024-01-02,\"102\",\"Pick 3, Day\"\r\n");
    // Texas's rows: 4/29/2019 drew 310, 4/30/2019 drew 430.
    write("pick3day.csv", texasPublishedRows + "Pick 3 Day,4,30,2019,4,3,0,,1\n");

    // Three forms in one run, read in turn into one report.
    const DetachedRun result = run({"ny.csv", "plain.txt", "pick3day.csv"});
    EXPECT_TRUE(result.status.exitedWith(0)) << result.status.describe() << result.standardError;
    // Evening has 3 draws, but 2002-10-01 cannot match, so 2 are eligible; one hit gives P(>= 1) =
    // 1 - 0.999^2 = 0.001999. Rows without a draw time come under Daily. All has 14 draws, 9
    // eligible and 4 hits, and P(>= 4) over 9 draws is near 126 × 10^-12, printed 1.25497e-10.
    // Draw times keep the order they first appear in; hits are sorted by date.
    EXPECT_EQ(result.standardOutput,
              "Draw time    First       Last        Draws  Eligible  Hits  Expected   P(>= hits)\n"
              "Midday       2002-09-11  2002-10-01      2         1     0     0.001            1\n"
              "Evening      1980-09-02  2002-10-01      3         2     1     0.002   0.00199900\n"
              "Daily        2024-02-29  2024-03-01      2         2     1     0.002   0.00199900\n"
              "Pick 3, Day  2024-01-02  2024-01-02      1         1     1     0.001   0.00100000\n"
              "Pick 3 Day   2007-11-10  2026-10-21      6         3     1     0.003   0.00299700\n"
              "All          1980-09-02  2026-10-21     14         9     4     0.009  1.25497e-10\n"
              "\n"
              "Date        Draw time    Draw\n"
              "2002-09-11  Evening      911\n"
              "2019-04-30  Pick 3 Day   430\n"
              "2024-01-02  Pick 3, Day  102\n"
              "2024-02-29  Daily        229\n");
    EXPECT_EQ(result.standardError, "");

    // --csv prints only the hits, under a header line, and quotes the draw time that holds a
    // comma.
    const DetachedRun csv = run({"--csv", "ny.csv", "plain.txt", "pick3day.csv"});
    EXPECT_TRUE(csv.status.exitedWith(0)) << csv.status.describe() << csv.standardError;
    EXPECT_EQ(csv.standardOutput,
              "date,draw time,draw\n"
              "2002-09-11,Evening,911\n"
              "2019-04-30,Pick 3 Day,430\n"
              "2024-01-02,\"Pick 3, Day\",102\n"
              "2024-02-29,Daily,229\n");
}

TEST_F(HistoryE2eTest, TheSameDayInTwoFilesOrOnStandardInputCountsOnce) {
    write("a.csv", newYorkHeader + "\n" + newYorkRow("09/11/2002", "", "911") + "\n");
    // b.csv repeats a.csv's only draw and adds one that is no hit.
    write("b.csv", newYorkHeader + "\n" + newYorkRow("09/11/2002", "", "911") + "\n" +
                       newYorkRow("09/12/2002", "", "913") + "\n");
    // a.csv named twice and its draw repeated in b.csv: three copies of the 2002-09-11 evening
    // draw count once, and the note says 2 were given again.
    const DetachedRun twice = run({"a.csv", "b.csv", "a.csv"});
    EXPECT_TRUE(twice.status.exitedWith(0)) << twice.status.describe() << twice.standardError;
    // Midday's column is there, without a draw.
    EXPECT_EQ(twice.standardOutput,
              "Draw time  First       Last        Draws  Eligible  Hits  Expected  P(>= hits)\n"
              "Midday     -           -               0         0     0     0.000           1\n"
              "Evening    2002-09-11  2002-09-12      2         2     1     0.002  0.00199900\n"
              "All        2002-09-11  2002-09-12      2         2     1     0.002  0.00199900\n"
              "\n"
              "Date        Draw time  Draw\n"
              "2002-09-11  Evening    911\n");
    // The note goes to standard error, so the report on standard output is the same as with no
    // repeats.
    EXPECT_EQ(twice.standardError, "kelvodrum: 2 draws given again, counted once\n");

    // Quiet: the report all the same, no note.
    const DetachedRun quiet = run({"-q", "a.csv", "b.csv", "a.csv"});
    // -q drops only the note.
    EXPECT_EQ(quiet.standardOutput, twice.standardOutput);
    EXPECT_EQ(quiet.standardError, "");

    // "-" reads b.csv from standard input after a.csv; b.csv's copy of 2002-09-11 is the only
    // repeat.
    const DetachedRun piped = script("cat b.csv | \"$0\" history --csv a.csv -");
    EXPECT_TRUE(piped.status.exitedWith(0)) << piped.status.describe() << piped.standardError;
    EXPECT_EQ(piped.standardOutput, "date,draw time,draw\n2002-09-11,Evening,911\n");
    EXPECT_EQ(piped.standardError, "kelvodrum: 1 draw given again, counted once\n");
}

TEST_F(HistoryE2eTest, BadInputIsOneLineNamingTheFileAndLineAndNothingElse) {
    const std::string header = newYorkHeader + "\n";
    write("good.csv", header + newYorkRow("09/11/2002", "", "911") + "\n");
    // Each case holds the file's name, its bytes and the message expected after the "kelvodrum: "
    // prefix.
    const struct {
        std::string file;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"date.csv", header + newYorkRow("09/31/2002", "", "911") + "\n",
         "date.csv:2: '09/31/2002' in column 'Draw Date', expected a date as MM/DD/YYYY, YYYY-MM-DD or "
         "YYYY-MM-DDTHH:MM:SS"},
        {"draw.csv", header + newYorkRow("09/11/2002", "", "91") + "\n",
         "draw.csv:2: '91' in column 'Evening Daily #', expected a draw of three digits (911, 002, 9-1-1 or "
         "9 1 "
         "1)"},
        {"fields.csv", header + "09/11/2002,123,6\n", "fields.csv:2: 3 fields, expected 13 as in the header"},
        {"header.csv", "Date Drawn,Numbers\n2002-09-11,911\n",
         "header.csv:1: the columns 'Date Drawn', 'Numbers', expected a date column and pick-3 draw columns "
         "(name them with --date-column NAME and --draw-column NAME)"},
        {"empty.csv", "", "empty.csv: no line at all, expected a draw history"},
        {"nodraw.csv", header + newYorkRow("09/11/2002", "", "") + "\n",
         "nodraw.csv: no draw in it, expected at least one line with a date and a draw"},
        {"other.csv", "2002-09-11,912,Evening\n",
         "other.csv:1: 912 for the 'Evening' draw of 2002-09-11, expected 911 as at good.csv:2"},
        {"quote.csv", "2002-09-12,\"912\n",
         "quote.csv:1: a quote that opens a field, expected its closing quote"},
        {"texas.csv", "Pick 3 Day,9,9,2013,3,9,8,20,\nPick 3 Day,9,10,2013,3,9\n",
         "texas.csv:2: 6 fields, expected 9 as in Texas's rows (game and draw time, month, day, year, three "
         "digits, sum, Fireball)"},
        {"year.txt", "1850-09-11 911\n",
         "year.txt:1: '1850-09-11', expected a date in the years 1900 to 2199"},
    };
    // Every case runs after good.csv, so other.csv's 912 is traced to the first reading of that
    // draw at good.csv:2, and one bad file fails the whole run even when a good one came first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file, c.bytes);
        const DetachedRun result = run({"good.csv", c.file});
        // Status 1 for bad input, and the report is withheld entirely.
        EXPECT_TRUE(result.status.exitedWith(1)) << result.status.describe();
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.standardError, "kelvodrum: " + c.message + "\n");
    }

    // A file that cannot be opened fails the same way, with status 1.
    const DetachedRun missing = run({"good.csv", "missing.csv"});
    EXPECT_TRUE(missing.status.exitedWith(1)) << missing.status.describe();
    EXPECT_EQ(missing.standardOutput, "");
    EXPECT_EQ(missing.standardError, "kelvodrum: missing.csv: file not found (error 53)\n");

    // No file at all is a usage error: status 2 and a pointer to --help.
    const DetachedRun noFile = run({});
    EXPECT_TRUE(noFile.status.exitedWith(2)) << noFile.status.describe();
    EXPECT_EQ(noFile.standardError,
              "kelvodrum: history needs a FILE to read (- for standard input)\n"
              "Try 'kelvodrum --help' for more information.\n");
}

// A draw time is text from the file: one holding terminal controls reaches
// the report only in the shell's quoted form, the CSV as it is.
TEST_F(HistoryE2eTest, DrawTimesWithControlCharactersAreShownQuoted) {
    // The draw time holds an Esc starting a clear-screen sequence.
    write("odd.txt", "2002-09-11,911,\"a\033[2Jb\"\n");
    const DetachedRun result = run({"odd.txt"});
    EXPECT_TRUE(result.status.exitedWith(0)) << result.status.describe() << result.standardError;
    // The report shows the Esc in the shell's $'\033' quoting, and no raw Esc byte reaches
    // standard output at all.
    EXPECT_NE(result.standardOutput.find("\n2002-09-11  'a'$'\\033''[2Jb'  911\n"), std::string::npos)
        << result.standardOutput;
    EXPECT_EQ(result.standardOutput.find('\033'), std::string::npos);
    // The CSV keeps the draw time's bytes unchanged.
    EXPECT_EQ(run({"--csv", "odd.txt"}).standardOutput, "date,draw time,draw\n2002-09-11,a\033[2Jb,911\n");
}

TEST_F(HistoryE2eTest, ColumnsNamedForAHeaderOfAnotherLottery) {
    // A header neither known form matches, with one draw written as 9-1-1.
    write("other.csv", "Game,When,Pick 3\nCash 3,2002-09-11,9-1-1\nCash 3,2002-09-12,123\n");
    // Both spellings of an option with a value: the name as the next argument, and joined by "=".
    // The draw column's name becomes the draw time.
    const DetachedRun result = run({"--csv", "--date-column", "When", "--draw-column=Pick 3", "other.csv"});
    EXPECT_TRUE(result.status.exitedWith(0)) << result.status.describe() << result.standardError;
    // Only 2002-09-11 matches; 123 on 09/12 is no hit.
    EXPECT_EQ(result.standardOutput, "date,draw time,draw\n2002-09-11,Pick 3,911\n");
}

}  // namespace
}  // namespace kelvodrum::e2e
