/*
 * Drives the check report's writers through FileChannels and a RunPass, over real files in a
 * temporary folder or over MemoryFiles, and compares the bytes written with layouts built here.
 * Each test makes its own ErrorTrap, channels and RunPass; report tests fill a HitList with
 * entries numbered from 1. Failures are read back from the pass or the trap: a missing folder, a
 * report aimed at the checked file, and a file-size limit set in a child process.
 */
#include "checker/check_report.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/system_files.h"
#include "support/child_process.h"
#include "support/memory_files.h"
#include "support/temp_folder.h"

namespace kelvodrum {
namespace {

using testing::TempFolder;

// Every report line ends in CR LF, so a rule is 52 bytes: fifty dashes and the line end.
const std::string crlf = "\r\n";
const std::string rule = std::string(50, '-') + crlf;

std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

// A blank line, three lines indented 14 blanks, another blank line, then the column titles between
// two rules. A number is written with a blank before it unless negative and one after it, so
// callers pass the count already padded, as " 730 "; with that count the header is 259 bytes.
std::string header(const std::string& fileToCheck, const std::string& entryCountText) {
    return crlf + blanks(14) + "Pick3-Equal-to-Date Checking" + crlf + blanks(14) + "File: " + fileToCheck +
           crlf + blanks(14) + "Total combinations: " + entryCountText + crlf + crlf + rule +
           "    Line #    Date      Pick3" + crlf + rule;
}

// The file's bytes, the hit count writeCheckReport returned, and the error number the pass held,
// which is 0 when there was none.
struct ReportOutcome {
    std::string bytes;
    std::int32_t hitCount = 0;
    int handledError = 0;
};

// Writes the report of the given entries through real channels and reads the file back.
ReportOutcome writeReport(const std::vector<Entry>& list, const std::string& fileToCheck = "Kelvodrum.DAT") {
    TempFolder folder;
    ErrorTrap trap;
    ReportOutcome outcome;
    SystemFiles systemFiles;
    FileChannels channels(trap, systemFiles);
    HitList hits;
    std::int32_t entryCount = 0;
    // Entries are numbered from 1, like report lines; take accepts every entry, and only entries
    // whose two numbers are equal come out as rows.
    for (const Entry& entry : list) EXPECT_TRUE(hits.take(++entryCount, entry));
    RunPass pass(channels);
    outcome.hitCount = writeCheckReport(pass, folder.path("REPORT.CHK"), fileToCheck, entryCount, hits);
    outcome.handledError = pass.error().failure.number;
    // Every channel the report opened must be closed again by the time it returns.
    EXPECT_TRUE(channels.empty());
    outcome.bytes = folder.read("REPORT.CHK");
    return outcome;
}

TEST(CheckReportTest, TwoYearsWithTwoHits) {
    std::vector<Entry> entries(730, Entry{101, 741});
    entries[41] = Entry{211, 211};
    entries[618] = Entry{911, 911};
    const auto outcome = writeReport(entries);

    const std::string expected = header("Kelvodrum.DAT", " 730 ") +                               //
                                 "      42" + blanks(6) + " 211 " + blanks(5) + " 211 " + crlf +  //
                                 "     619" + blanks(6) + " 911 " + blanks(5) + " 911 " + crlf +  //
                                 rule +                                                           //
                                 blanks(9) + "Total Hits:" + blanks(2) + " 2 " + crlf +           //
                                 blanks(9) + "      Odds:" + blanks(2) + " 730 / 2 = 365 to 1" + crlf + rule;
    EXPECT_EQ(outcome.bytes, expected);
    EXPECT_EQ(outcome.bytes.size(), 495u);
    EXPECT_EQ(outcome.hitCount, 2);
    EXPECT_EQ(outcome.handledError, 0);
}

// With no entries there is no row, so the rule follows the header at once, and the odds line gives
// way to two lines indented 15 blanks.
TEST(CheckReportTest, NoHitsGivesTheTwoNoOddsLines) {
    const auto outcome = writeReport({}, "data.dat");
    const std::string expected = header("data.dat", " 0 ") + rule + blanks(9) + "Total Hits:" + blanks(2) +
                                 " 0 " + crlf + blanks(15) + "No hits, no odds to calculate." + crlf +
                                 blanks(15) + "Run the program longer..." + crlf + rule;
    EXPECT_EQ(outcome.bytes, expected);
    EXPECT_EQ(outcome.hitCount, 0);
}

TEST(CheckReportTest, WideAndNegativeNumbersInHitRows) {
    const auto outcome =
        writeReport({Entry{-5, -5}, Entry{12345678, 12345678}, Entry{123456789, 123456789}, Entry{0, 0}});
    const std::string rows =
        "       1" + blanks(6) + "-5 " + blanks(7) + "-5 " + crlf +
        // Eight digits end in column 24: the pick-3 number follows on the same line.
        "       2" + blanks(6) + " 12345678 " + " 12345678 " + crlf +
        // Nine digits pass column 24: the pick-3 number goes to column 25 of a line of its own.
        "       3" + blanks(6) + " 123456789 " + crlf + blanks(24) + " 123456789 " + crlf +  //
        "       4" + blanks(6) + " 0 " + blanks(7) + " 0 " + crlf;
    // All four entries are hits, so the odds are 4 / 4 = 1 to 1.
    const std::string expected = header("Kelvodrum.DAT", " 4 ") + rows + rule + blanks(9) +
                                 "Total Hits:" + blanks(2) + " 4 " + crlf + blanks(9) +
                                 "      Odds:" + blanks(2) + " 4 / 4 = 1 to 1" + crlf + rule;
    EXPECT_EQ(outcome.bytes, expected);
}

// An index of nine or ten digits overruns the eight places, and the blanks after it shrink from 6
// to 5 and then 4, so the date still starts at column 15.
TEST(CheckReportTest, HitIndexOfNineOrTenDigitsIsWrittenWhole) {
    TempFolder folder;
    ErrorTrap trap;
    SystemFiles systemFiles;
    FileChannels channels(trap, systemFiles);
    RunPass pass(channels);
    // writeHitRow writes to checkReportChannel, so the channel is opened here and closed before
    // the file is read back.
    channels.openOutput(checkReportChannel, folder.path("rows.chk"));
    writeHitRow(pass, 99999999, Entry{7, 7});
    writeHitRow(pass, 123456789, Entry{7, 7});
    writeHitRow(pass, 2147483647, Entry{911, 911});
    channels.closeChannel(checkReportChannel);
    EXPECT_EQ(folder.read("rows.chk"), "99999999" + blanks(6) + " 7 " + blanks(7) + " 7 " + crlf +  //
                                           "123456789" + blanks(5) + " 7 " + blanks(7) + " 7 " + crlf +
                                           "2147483647" + blanks(4) + " 911 " + blanks(5) + " 911 " + crlf);
    EXPECT_FALSE(trap.pending());
}

// Shorter numbers get leading blanks up to eight places; longer ones, up to INT32_MIN's eleven
// characters with its sign, are written whole.
TEST(CheckReportTest, HitRowLineNumbersRightAlignInEightPlacesAndAreNeverCut) {
    const struct {
        std::int32_t index;
        std::string text;
    } cases[] = {
        {1, "       1"},
        {42, "      42"},
        {365, "     365"},
        {12345678, "12345678"},
        {100000000, "100000000"},
        {-5, "      -5"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
    };
    for (const auto& c : cases) {
        // Each case gets fresh MemoryFiles, so rows.chk holds only this one row.
        testing::MemoryFiles files;
        ErrorTrap trap;
        FileChannels channels(trap, files);
        RunPass pass(channels);
        channels.openOutput(checkReportChannel, "rows.chk");
        writeHitRow(pass, c.index, Entry{7, 7});
        const std::string bytes(files.bytes("rows.chk"));
        // The number ends where the blanks up to the date begin.
        EXPECT_EQ(bytes.substr(0, bytes.find_first_of(' ', bytes.find_first_not_of(' '))), c.text) << c.index;
    }
}

// The report of the entries, through channels on files in memory, with the
// rows written as asked.
std::string reportInMemory(const std::vector<Entry>& list, RowWrites rows) {
    testing::MemoryFiles files;
    ErrorTrap trap;
    FileChannels channels(trap, files);
    HitList hits;
    std::int32_t entryCount = 0;
    for (const Entry& entry : list) EXPECT_TRUE(hits.take(++entryCount, entry));
    RunPass pass(channels);
    // Each hit taken becomes one row, so the count returned equals hits.size().
    EXPECT_EQ(writeCheckReport(pass, "R.CHK", "Kelvodrum.DAT", entryCount, hits, rows),
              static_cast<std::int32_t>(hits.size()));
    EXPECT_FALSE(trap.pending());
    return std::string(files.bytes("R.CHK"));
}

TEST(CheckReportTest, ManyRowsAtOnceAreTheBytesOfEachPieceWritten) {
    // Every width of number and both sides of column 24, then enough
    // hits of a GENERATE file's kind for several writes of many rows.
    std::vector<Entry> entries = {
        Entry{-5, -5},
        Entry{0, 0},
        Entry{7, 7},
        Entry{911, 911},
        Entry{1231, 1231},
        Entry{12345678, 12345678},
        Entry{123456789, 123456789},
        Entry{-12345678, -12345678},
        Entry{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
        Entry{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()},
        Entry{101, 741}};
    // Both numbers of each added entry are equal, so all 40,000 are hits, with values of one to
    // three digits.
    for (std::int32_t line = 0; line < 40000; ++line) entries.push_back(Entry{line % 1000, line % 1000});
    const std::string eachPiece = reportInMemory(entries, RowWrites::eachPiece);
    // 2 << 19 is 1,048,576 bytes; a hit row with three-digit values is 31 bytes, and 40,000 of
    // them pass that size.
    ASSERT_GT(eachPiece.size(), std::size_t{2} << 19);
    EXPECT_EQ(reportInMemory(entries, RowWrites::manyRowsAtOnce), eachPiece);
}

TEST(CheckReportTest, AFormattedRowIsTheRowWrittenPieceByPiece) {
    const std::int32_t indexes[] = {1,
                                    42,
                                    100,
                                    10000000,
                                    99999999,
                                    100000000,
                                    123456789,
                                    2147483647,
                                    0,
                                    -5,
                                    std::numeric_limits<std::int32_t>::min()};
    const std::int32_t numbers[] = {
        0, -1, 911, 12345678, 123456789, -123456789, std::numeric_limits<std::int32_t>::min()};
    for (const std::int32_t index : indexes) {
        for (const std::int32_t number : numbers) {
            testing::MemoryFiles files;
            ErrorTrap trap;
            FileChannels channels(trap, files);
            RunPass pass(channels);
            channels.openOutput(checkReportChannel, "row.chk");
            writeHitRow(pass, index, Entry{number, number});
            // formatHitRow fills a buffer of hitRowRoom bytes and returns the end of what it
            // wrote; that text must match what writeHitRow puts in the file for every index and
            // number here.
            char row[hitRowRoom];
            char* end = formatHitRow(row, index, Entry{number, number});
            EXPECT_EQ(std::string(row, end), files.bytes("row.chk")) << index << ", " << number;
        }
    }
}

// Integer division: 730 / 3 is 243.33 and 365 / 2 is 182.5, and both are rounded down.
TEST(CheckReportTest, OddsAreRoundedDown) {
    EXPECT_EQ(hitOdds(730, 2), 365);
    EXPECT_EQ(hitOdds(730, 3), 243);
    EXPECT_EQ(hitOdds(365, 2), 182);
    EXPECT_EQ(hitOdds(1, 1), 1);
    EXPECT_EQ(hitOdds(2147483647, 2), 1073741823);
}

// A missing folder is not created: the open fails with pathNotFound, the pass is abandoned and the
// folder stays absent.
TEST(CheckReportTest, ReportInAMissingFolderRaisesBeforeWriting) {
    TempFolder folder;
    ErrorTrap trap;
    SystemFiles systemFiles;
    FileChannels channels(trap, systemFiles);
    HitList hits;
    RunPass pass(channels);
    writeCheckReport(pass, folder.path("no-such-folder/R.CHK"), "x", 0, hits);
    EXPECT_EQ(pass.error().failure.number, error::pathNotFound);
    EXPECT_TRUE(pass.abandoned());
    EXPECT_FALSE(folder.exists("no-such-folder"));
}

TEST(CheckReportTest, AReportIsNeverWrittenOverTheFileChecked) {
    TempFolder folder;
    const std::string data = folder.write("data.DAT", "911  911\r\n");
    ASSERT_EQ(::link(data.c_str(), folder.path("hard.DAT").c_str()), 0);
    ASSERT_EQ(::symlink("data.DAT", folder.path("soft.DAT").c_str()), 0);
    HitList hits;
    hits.take(1, Entry{911, 911});
    // The report's name is the checked file itself, a hard link to it, a symbolic link to it, or
    // another path to it; each time the open fails with channelAlreadyOpen on checkReportChannel,
    // no hit is counted and the checked file keeps its bytes.
    for (const std::string report : {"data.DAT", "hard.DAT", "soft.DAT", "./data.DAT"}) {
        ErrorTrap trap;
        SystemFiles systemFiles;
        FileChannels channels(trap, systemFiles);
        RunPass pass(channels);
        EXPECT_EQ(writeCheckReport(pass, folder.path(report), data, 1, hits), 0) << report;
        EXPECT_EQ(pass.error().failure.number, error::channelAlreadyOpen) << report;
        EXPECT_EQ(pass.error().channel, checkReportChannel);
        EXPECT_EQ(folder.read("data.DAT"), "911  911\r\n") << report;
        EXPECT_TRUE(channels.empty());
    }
}

TEST(CheckReportTest, FullDiskStopsTheReportAndKeepsWhatWasWritten) {
    TempFolder folder;
    const std::string path = folder.path("FULL.CHK");
    // This runs in a child because the size limit and the signal setting apply to the whole
    // process. The exit status carries the error number; 100 marks a failed setrlimit and 101 a
    // pass that was not abandoned.
    const int status = testing::runInChild([&] {
        // With SIGXFSZ ignored, a write past the limit fails instead of ending the process, so the
        // failure reaches the channels.
        std::signal(SIGXFSZ, SIG_IGN);
        // A 100-byte limit, which falls inside the 258-byte header for a count of 20.
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 100;
        ErrorTrap trap;
        SystemFiles systemFiles;
        FileChannels channels(trap, systemFiles);
        HitList hits;
        for (std::int32_t i = 1; i <= 20; ++i) hits.take(i, Entry{911, 911});
        RunPass pass(channels);
        writeCheckReport(pass, path, "Kelvodrum.DAT", 20, hits);
        return pass.abandoned() ? pass.error().failure.number : 101;
    });
    // Running into the size limit is reported as diskFull, and the bytes written before it, the
    // first 100 of the header, stay in the file.
    EXPECT_EQ(status, error::diskFull);
    EXPECT_EQ(folder.read("FULL.CHK"), header("Kelvodrum.DAT", " 20 ").substr(0, 100));
}

}  // namespace
}  // namespace kelvodrum
