/*
 * Checks the day labels, the year-count limit and the bytes that writing output lines puts in a
 * file. A label is the month times a hundred plus the day of the month, over a 365-day year. Each
 * line is a label, two blanks, three random digits and CR LF. The line tests seed a RandomSource,
 * open a channel on a temporary file through FileChannels, write one line per day and read the
 * file back, so the expected bytes depend on both the seed and the order of draws.
 */
#include "generator/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <set>
#include <string>

#include "generator/random_source.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/system_files.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace kelvodrum {
namespace {

TEST(DayTable, LabelsFollowTheCalendarWithoutFebruary29) {
    struct Case {
        int day;
        const char* label;
    };
    // The pairs sit on the edges that matter: 59 is the last day of February and 60 is already
    // March 1, while 273 and 274 switch from three-character to four-character labels.
    const Case cases[] = {{1, "101"},  {31, "131"},  {32, "201"},   {59, "228"},
                          {60, "301"}, {273, "930"}, {274, "1001"}, {365, "1231"}};
    for (const Case& c : cases) EXPECT_EQ(dayTable::label(c.day), c.label) << "day " << c.day;

    std::set<std::string> labels;
    // Collecting every label in a set checks that they are distinct; 365 entries with no "229"
    // among them means no day is labelled February 29.
    for (int day = 1; day <= dayTable::dayCount; ++day) labels.emplace(dayTable::label(day));
    EXPECT_EQ(labels.size(), 365u);
    EXPECT_EQ(labels.count("229"), 0u);
}

TEST(DayTable, EveryLabelIsMonthTimesHundredPlusDay) {
    const int monthLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int day = 0;
    for (int month = 1; month <= 12; ++month) {
        for (int dayOfMonth = 1; dayOfMonth <= monthLengths[month - 1]; ++dayOfMonth) {
            EXPECT_EQ(dayTable::label(++day), std::to_string(month * 100 + dayOfMonth));
        }
    }
}

TEST(YearLimit, AnotherYearOnlyWhileTheCountStaysInRange) {
    // This is the largest multiple of 365 that fits in a signed 32-bit count, so one more year
    // from here would pass 2147483647.
    constexpr std::int32_t lastWholeCycleCount = 5883516 * 365;  // 2147483340
    EXPECT_TRUE(anotherYearFits(365));
    EXPECT_TRUE(anotherYearFits(lastWholeCycleCount - 365));
    EXPECT_FALSE(anotherYearFits(lastWholeCycleCount));
    // The boundary itself: a count that reaches 2147483647 exactly still fits.
    EXPECT_TRUE(anotherYearFits(2147483647 - 365));
    EXPECT_FALSE(anotherYearFits(2147483647 - 364));
}

class OutputLinesTest : public ::testing::Test {
protected:
    // Writes the first `count` lines of a cycle; returns the trap's error.
    int writeLines(RandomSource& random, int count) {
        ErrorTrap trap;
        SystemFiles systemFiles;
        FileChannels channels(trap, systemFiles);
        channels.openOutput(generatedFileChannel, path_);
        // An open failure returns its number at once, before any line is written or any digit
        // drawn.
        if (trap.pending()) return trap.error().failure.number;
        OutputChannel* channel = channels.outputChannel(generatedFileChannel);
        for (int day = 1; day <= count; ++day)
            writeOutputLine(channels, *channel, random, dayTable::label(day));
        // The error is read before closeAll, so the returned number comes from opening or writing,
        // not from closing.
        const int error = trap.pending() ? trap.error().failure.number : 0;
        channels.closeAll();
        return error;
    }

    std::string fileBytes() const { return folder_.read("out.DAT"); }

    testing::TempFolder folder_{"kelvodrum-lines", testing::TempFolder::Access::owner};
    std::string path_ = folder_.path("out.DAT");
};

TEST_F(OutputLinesTest, FirstLinesAfterTheOctoberSeed) {
    RandomSource random;
    random.seed(41209926);
    ASSERT_EQ(writeLines(random, 3), 0);
    EXPECT_EQ(fileBytes(), "101  741\r\n102  203\r\n103  819\r\n");
}

TEST_F(OutputLinesTest, OneCycleIsTheWholeYearIn3742Bytes) {
    RandomSource random;
    random.seed(41209926);
    ASSERT_EQ(writeLines(random, dayTable::dayCount), 0);
    const std::string bytes = fileBytes();
    // Worked: January to September are 273 days with three-character labels at 10 bytes a line,
    // giving 2730 bytes. October to December are 92 days with four-character labels at 11 bytes,
    // giving 1012. Together they make 3742.
    ASSERT_EQ(bytes.size(), 3742u);

    // Line by line: the day label, two blanks, three digits, CR LF.
    std::size_t at = 0;
    for (int day = 1; day <= dayTable::dayCount; ++day) {
        const std::size_t end = bytes.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << day;
        const std::string line = bytes.substr(at, end - at);
        const std::string label(dayTable::label(day));
        ASSERT_EQ(line.size(), label.size() + 5) << line;
        EXPECT_EQ(line.substr(0, label.size() + 2), label + "  ") << line;
        EXPECT_EQ(line.find_first_not_of("0123456789", label.size() + 2), std::string::npos) << line;
        // "930" is the last 10-byte line and "1001" the first 11-byte one.
        if (label == "930") {
            EXPECT_EQ(end + 2 - at, 10u);
        }
        if (label == "1001") {
            EXPECT_EQ(end + 2 - at, 11u);
        }
        at = end + 2;
    }
    EXPECT_EQ(at, bytes.size());
}

TEST_F(OutputLinesTest, LineWithLeadingZeroDigitsKeepsThem) {
    // Seeding with 0 draws 0, 0, 8 first.
    RandomSource random;
    random.seed(0);
    ASSERT_EQ(writeLines(random, 1), 0);
    // Each digit is written as its own character, so a draw of 0 stays "0" and leading zeros are
    // kept.
    EXPECT_EQ(fileBytes(), "101  008\r\n");
}

TEST_F(OutputLinesTest, FullDiskKeepsEarlierBytesAndStillDrawsTheWholeLine) {
    // A child with a file size limit of 15 bytes: the first line fits, the
    // second breaks after "102  ". Its digits must still be drawn and its
    // remaining writes attempted, each failing as a full disk.
    const int status = testing::runInChild([&] {
        // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of ending
        // the child. The limit is set only in the child, so the test process itself keeps no
        // limit.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{15, 15};
        setrlimit(RLIMIT_FSIZE, &limit);
        RandomSource random;
        random.seed(41209926);
        const int error = writeLines(random, 2);
        RandomSource expected;
        expected.seed(41209926);
        for (int i = 0; i < 6; ++i) expected.nextDigit();
        // Six draws are two lines of three digits. The exit status tells the parent both that the
        // trap reported 61 and that the source ended where six one-by-one draws leave it.
        return error == 61 && random.state() == expected.state() ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "error 61 expected and six digits drawn";
    // The parent reads the file after the child exits: the 10 bytes of the first line plus "102  "
    // reach exactly the 15-byte limit.
    EXPECT_EQ(fileBytes(), "101  741\r\n102  ");
}

}  // namespace
}  // namespace kelvodrum
