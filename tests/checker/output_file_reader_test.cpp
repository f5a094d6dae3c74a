/*
 * Checks readOutputFile, which reads a file through a FileChannels channel as pairs of number
 * fields. It hands each pair to an EntrySink as an Entry of a date and a pick-3 number, and on
 * failure sets an error on the RunPass and abandons it. HitList, as a sink, keeps only the entries
 * whose two numbers are equal. readFile gives a file's entries, error and channel state, and
 * expectEveryPlanAgrees checks that every reading plan gives the same outcome. Further tests cover
 * block ends, entry limits, sinks out of room, a real memory limit, single fields and HitList.
 */
#include "checker/output_file_reader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "checker/check_report.h"
#include "checker/number_field.h"
#include "checker/reader_fixture.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/system_files.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace kelvodrum {
namespace {

using testing::EntryPairs;
using testing::readFile;
using testing::TempFolder;

constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();

// The error is 0 when the file reads to its end, else the error number the run's handler gets.
struct ReaderCase {
    const char* name;
    std::string bytes;
    EntryPairs entries;
    int error;  // 0, or the error that sends the run to its handler
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class ReaderTest : public ::testing::TestWithParam<ReaderCase> {};

// Each case checks the entries, the error and the channel left open, then that every plan agrees
// on the same bytes.
TEST_P(ReaderTest, ReadsTheEntriesAndRaisesWhereTheFileEnds) {
    const ReaderCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.write("fields.dat", c.bytes);
    const auto outcome = readFile(path);
    EXPECT_EQ(outcome.entries, c.entries);
    EXPECT_EQ(outcome.handledError, c.error);
    EXPECT_EQ(outcome.abandoned, c.error != 0);
    // On an error the channel stays open for the error screen to close.
    EXPECT_EQ(outcome.channelStillOpen, c.error != 0);
    testing::expectEveryPlanAgrees(path, c.bytes.size());
}

// 256 characters: the first 255, 254 zeros and a 1, make one field of value 1, and the 2 starts
// the next.
const std::string longField = std::string(254, '0') + "12";

// Only CR ends a line, and blanks and a comma delimit. A tab or LF inside a field is skipped, so
// 911\t911 reads 911911 and 345\n102 reads 345102. Ctrl+Z ends the file. One empty line is one
// empty field, which shifts the pairing or leaves a half entry with inputPastEnd, while two empty
// lines make a whole entry of zeros. The byte-order mark makes the first field 0, a sign alone
// gives 0, and twenty digits store the minimum.
INSTANTIATE_TEST_SUITE_P(
    Files, ReaderTest,
    ::testing::Values(
        ReaderCase{"EmptyFile", "", {}, 0}, ReaderCase{"LoneCtrlZ", "\x1A", {}, 0},
        ReaderCase{"TwoLines", "101  741\r\n102  037\r\n", {{101, 741}, {102, 37}}, 0},
        ReaderCase{"NoFinalLineEnd", "101  741\r\n911  911", {{101, 741}, {911, 911}}, 0},
        ReaderCase{"CtrlZAfterLastLineEnd",
                   "101  741\r\n\x1A"
                   "102  203\r\n",
                   {{101, 741}},
                   0},
        ReaderCase{"CtrlZInPlaceOfLineEnd",
                   "101  741\x1A"
                   "102  203\r\n",
                   {{101, 741}},
                   0},
        ReaderCase{"OneEmptyLineAtTheEnd", "101  741\r\n\r\n", {{101, 741}, {0, 0}}, error::inputPastEnd},
        ReaderCase{"TwoEmptyLinesAtTheEnd", "101  741\r\n\r\n\r\n", {{101, 741}, {0, 0}}, 0},
        ReaderCase{"BlanksAfterTheLastLine", "101  741\r\n   ", {{101, 741}, {0, 0}}, error::inputPastEnd},
        ReaderCase{"EmptyLineBetweenLines",
                   "101  741\r\n\r\n102  203\r\n",
                   {{101, 741}, {0, 102}, {203, 0}},
                   error::inputPastEnd},
        ReaderCase{"LineOfBlanksBetweenLines",
                   "101  741\r\n    \r\n102  203\r\n",
                   {{101, 741}, {0, 102}, {203, 0}},
                   error::inputPastEnd},
        ReaderCase{"TwoEmptyLinesBetweenLines",
                   "101  741\r\n\r\n\r\n102  203\r\n",
                   {{101, 741}, {0, 0}, {102, 203}},
                   0},
        ReaderCase{"TabJoinsTheNumbers", "911\t911\r\n5\r\n", {{911911, 5}}, 0},
        ReaderCase{"CommaSeparates", "911,911\r\n101,,", {{911, 911}, {101, 0}}, 0},
        ReaderCase{"BlanksAroundTheNumbers", "   101  741   \r\n", {{101, 741}}, 0},
        ReaderCase{"CarriageReturnOnly", "101  741\r102  203\r", {{101, 741}, {102, 203}}, 0},
        ReaderCase{"LineFeedOnly", "101  345\n102  203\n", {{101, 345102}, {203, 0}}, error::inputPastEnd},
        ReaderCase{"ByteOrderMark",
                   "\xEF\xBB\xBF"
                   "101  741\r\n",
                   {{0, 741}},
                   0},
        ReaderCase{"Fractions", "911.5  912.5\r\n911.4  -0.5\r\n", {{912, 912}, {911, 0}}, 0},
        ReaderCase{"TwentyDigits", "12345678901234567890  5\r\n", {{int32Min, 5}}, 0},
        ReaderCase{"NegativeAndSigned", "-5  +7\r\n", {{-5, 7}}, 0},
        ReaderCase{"SignsAlone",
                   "-0  +0012\r\n- 5  -,+\r\n-999999999 +1234567890\r\n",
                   {{0, 12}, {0, 5}, {0, 0}, {-999999999, 1234567890}},
                   0},
        // 255 characters end a field; the next byte starts the next one.
        ReaderCase{"FieldOf256Characters", longField + "  5\r\n", {{1, 2}, {5, 0}}, error::inputPastEnd},
        ReaderCase{"TabsAndLineFeedsAreNotCollected",
                   std::string(254, '0') + "\t\n" + "12  5\r\n",
                   {{1, 2}, {5, 0}},
                   error::inputPastEnd},
        ReaderCase{"CtrlZEndsAFirstField", "101\x1A", {{101, 0}}, error::inputPastEnd},
        ReaderCase{"ControlBytesAreCollected",
                   "1\x01"
                   "2  3\r\n",
                   {{1, 3}},
                   0},
        ReaderCase{"LoneComma", ",", {{0, 0}}, error::inputPastEnd},
        ReaderCase{
            "EmptyFieldsBeforeCommas", ",,7,,\r\n, 5", {{0, 0}, {7, 0}, {0, 0}, {5, 0}}, error::inputPastEnd},
        // Regular lines around lines that are not.
        ReaderCase{"RegularLinesAroundOddOnes",
                   "911  911\r\n1231  007\r\n911  911 \r\n0911  911\r\n7,7\r\n101  741\r\n",
                   {{911, 911}, {1231, 7}, {911, 911}, {911, 911}, {7, 7}, {101, 741}},
                   0},
        ReaderCase{"RegularLinesThenABrokenLastEntry",
                   "911  911\r\n101  741\r\n102",
                   {{911, 911}, {101, 741}, {102, 0}},
                   error::inputPastEnd},
        ReaderCase{"RegularLinesThenCtrlZ",
                   "911  911\r\n101  741\r\n\x1A"
                   "911  911\r\n",
                   {{911, 911}, {101, 741}},
                   0}),
    [](const ::testing::TestParamInfo<ReaderCase>& test) { return std::string(test.param.name); });

// The lines GENERATE writes: labels of 3 and 4 characters, draws with leading
// zeros; whole years of them, over three blocks.
TEST(ReaderFileTest, ReadsYearsOfGeneratedLinesAcrossBlocks) {
    std::string bytes;
    EntryPairs expected;
    const int labels[] = {101, 131, 228, 930, 1001, 1231};
    // Each line is at least ten bytes, and (floor(2B/3650) + 1) * 3650 exceeds 2B for a block size
    // B. So the lines pass two blocks, and their count is a whole number of 365-line years.
    const auto lines = static_cast<int>((2 * channelBlockSize / (365 * 10) + 1) * 365);
    for (int i = 0; i < lines; ++i) {
        const int label = labels[i % 6];
        // Draws step by 37 modulo 1000, so many of them get leading zeros from %03d.
        const int draw = (i * 37) % 1000;
        char line[16];
        std::snprintf(line, sizeof line, "%d  %03d\r\n", label, draw);
        bytes += line;
        expected.emplace_back(label, draw);
    }
    TempFolder folder;
    ASSERT_GT(bytes.size(), 2 * channelBlockSize);
    const std::string path = folder.write("years.dat", bytes);
    const auto outcome = readFile(path);
    EXPECT_EQ(outcome.entries, expected);
    EXPECT_EQ(outcome.handledError, 0);
    EXPECT_FALSE(outcome.channelStillOpen);
    // The hit outcome's count must equal the number of lines, one entry each.
    const testing::HitOutcome hits = testing::expectEveryPlanAgrees(path, bytes.size());
    EXPECT_EQ(hits.entryCount, lines);
}

// Odd lines here and there among many regular ones: every plan goes on
// field by field at each and takes up the regular lines again after it.
TEST(ReaderFileTest, OddLinesAmongManyRegularOnes) {
    std::string bytes;
    for (int i = 0; i < 20000; ++i) {
        // A trailing blank before the line end; the reader still gives the plain entry.
        if (i == 5 || i == 7000 || i == 15000) bytes += "911  911 \r\n";
        // Each lone empty line adds one empty field. The two together make one extra entry of
        // zeros and bring the pairing back.
        if (i == 7001 || i == 7003) bytes += "\r\n";
        char line[16];
        // Every seventh line has its draw equal to its label, so hits are spread through the file.
        std::snprintf(line, sizeof line, "%d  %03d\r\n", 101 + i % 31, i % 7 == 0 ? 101 + i % 31 : i % 1000);
        bytes += line;
    }
    TempFolder folder;
    const testing::HitOutcome outcome =
        testing::expectEveryPlanAgrees(folder.write("odd-lines.dat", bytes), bytes.size());
    // 20000 regular lines, three lines with a trailing blank and one entry from the two empty
    // lines.
    EXPECT_EQ(outcome.entryCount, 20004);
    EXPECT_EQ(outcome.handledError, 0);
}

// The count limit meets the entry that would pass it with error 7 however
// the entries before it were read: field by field or in bulk, on one thread
// or several.
TEST(ReaderFileTest, TheEntryLimitStopsEveryPlanAtTheSameEntry) {
    std::string bytes;
    // Forty entries, the 26th written with a comma, so a limit can fall before, at or after an odd
    // line.
    for (int i = 0; i < 40; ++i) bytes += i == 25 ? "7,7\r\n" : "911  911\r\n";
    TempFolder folder;
    const std::string path = folder.write("limit.dat", bytes);
    for (const std::int32_t limit : {0, 1, 2, 17, 25, 26, 39, 40, 41}) {
        ReadingPlan base;
        base.entryLimit = limit;
        const testing::HitOutcome outcome = testing::expectEveryPlanAgrees(path, bytes.size(), base);
        // A limit below 40 stops the reading at that many entries with outOfMemory; at 40 or more
        // all 40 entries read without error.
        EXPECT_EQ(outcome.entryCount, std::min(limit, 40)) << limit;
        EXPECT_EQ(outcome.handledError, limit < 40 ? error::outOfMemory : 0) << limit;
    }
}

// A hit list with room for only so many hits.
class ShortHitList final : public EntrySink {
public:
    explicit ShortHitList(std::size_t room) : room_(room) {}
    // Entries that are not hits are always taken. A hit with no room left returns false, the
    // sink's way of running out of memory.
    bool take(std::int32_t index, Entry entry) override {
        if (entry.date != entry.pick3) return true;
        if (hits.size() == room_) return false;
        hits.push_back(Hit{index, entry.date});
        return true;
    }
    // Takes as many of a run of hits as still fit and returns that number, which never underflows
    // since hits never exceed room_. The next test expects a short count to end the reading
    // exactly as take returning false does.
    std::size_t takeRegularLines(std::int32_t /*lastIndex*/, std::span<const Hit> run) override {
        const std::size_t kept = std::min(run.size(), room_ - hits.size());
        hits.insert(hits.end(), run.begin(), run.begin() + static_cast<std::ptrdiff_t>(kept));
        return kept;
    }
    std::vector<Hit> hits;

private:
    std::size_t room_;
};

// A sink out of memory raises 7 at the hit it cannot keep, in bulk as field
// by field.
TEST(ReaderFileTest, ASinkOutOfMemoryStopsEveryPlanAtTheSameHit) {
    std::string bytes;
    // Entry 4 is the first hit, and every seventh entry after it is one too, so the (room+1)th hit
    // is entry 7*room + 4. The count includes the hit the sink refused: room 0 gives 4, and room
    // 200 gives 1404.
    for (int i = 0; i < 3000; ++i) bytes += i % 7 == 3 ? "911  911\r\n" : "101  741\r\n";
    TempFolder folder;
    const std::string path = folder.write("hits.dat", bytes);
    for (const std::size_t room : {std::size_t{0}, std::size_t{1}, std::size_t{200}}) {
        const auto read = [&](const ReadingPlan& plan, std::size_t piece) {
            ErrorTrap trap;
            SystemFiles system;
            testing::ShapedFiles files(system, piece);
            FileChannels channels(trap, files);
            ShortHitList hits(room);
            RunPass pass(channels);
            const std::int32_t count = readOutputFile(pass, path, hits, plan);
            return std::tuple(count, hits.hits, pass.abandoned(), pass.error().failure.number);
        };
        // The exact plan, with piece 0, gives the count, hits, abandonment and error that each
        // fast plan, read with its own most bytes per read, must match.
        const auto exact = read(ReadingPlan::exact(), 0);
        EXPECT_EQ(std::get<0>(exact), static_cast<std::int32_t>(room) * 7 + 4);
        for (const testing::NamedPlan& named : testing::fastPlans(bytes.size())) {
            EXPECT_EQ(read(named.plan, named.mostBytesPerRead), exact) << named.name << ", room " << room;
        }
    }
}

// Lines of every kind the reader takes apart, and their entries.
const std::string mixedLines =
    "101  741\r\n"
    "1231  007\r\n"
    "911.5,912.5\r\n"
    "  42 , 43 \r\n"
    "9.11E2  123456789012\r\n"
    "7\r8\r\n"
    "&H38F  12\t34\r\n"
    "0000000009  5\r\n";
// 911.5 and 912.5 both round to 912, and 123456789012 is out of range and stores the minimum. A CR
// alone ends a field, so 7 and 8 make an entry. The tab in 12\t34 is skipped to give 1234, and the
// leading zeros leave 9.
const EntryPairs mixedEntries = {{101, 741},      {1231, 7}, {912, 912},  {42, 43},
                                 {911, int32Min}, {7, 8},    {911, 1234}, {9, 5}};

// Lines before them move the mixed lines across a block end one byte at a time,
// so that every byte of every line, each field end and each delimiter byte
// among them, comes to lie on the last and on the first byte of a block.
TEST(ReaderFileTest, EveryByteOfTheLinesOnEitherSideOfABlockEnd) {
    const std::size_t block = channelBlockSize;
    const std::string plainLine = "101  741\r\n";
    TempFolder folder;
    // Shifts from 0 up to the length of the mixed lines put each of their bytes in turn just
    // before the block end.
    for (std::size_t shift = 0; shift <= mixedLines.size(); ++shift) {
        // Blanks before the first field are skipped.
        const std::size_t before = block - shift;
        // before % 10 blanks plus before / 10 ten-byte plain lines fill exactly before bytes, so
        // the mixed lines start shift bytes ahead of the block end.
        std::string bytes(before % plainLine.size(), ' ');
        EntryPairs expected;
        for (std::size_t line = 0; line < before / plainLine.size(); ++line) {
            bytes += plainLine;
            expected.emplace_back(101, 741);
        }
        for (int copy = 0; copy < 2; ++copy) {
            bytes += mixedLines;
            expected.insert(expected.end(), mixedEntries.begin(), mixedEntries.end());
        }
        const auto outcome = readFile(folder.write("shifted.dat", bytes));
        ASSERT_EQ(outcome.entries, expected) << "mixed lines from offset " << before;
        ASSERT_EQ(outcome.handledError, 0);
    }
}

// The file ends at the last byte of a block, in a field and after a CR.
TEST(ReaderFileTest, AFileThatEndsWithABlock) {
    const std::size_t block = channelBlockSize;
    TempFolder folder;
    // Each tail is padded with blanks to end exactly at the block end. In 911 , the blanks and
    // comma end the first field, so the second is read at the end and gives 0 with inputPastEnd.
    for (const std::string tail : {"911  911", "911  911\r", "911  911\r\n", "911 ,"}) {
        const std::string bytes = std::string(block - tail.size(), ' ') + tail;
        const auto outcome = readFile(folder.write("whole-block.dat", bytes));
        const EntryPairs expected = tail == "911 ," ? EntryPairs{{911, 0}} : EntryPairs{{911, 911}};
        EXPECT_EQ(outcome.entries, expected) << tail;
        EXPECT_EQ(outcome.handledError, tail == "911 ," ? error::inputPastEnd : 0) << tail;
    }
}

// A file that cannot be opened raises fileNotFound before any entry, and no channel is left open.
TEST(ReaderFileTest, MissingFileRaisesFileNotFoundAndReadsNothing) {
    TempFolder folder;
    const auto outcome = readFile(folder.path("missing.dat"));
    EXPECT_EQ(outcome.handledError, error::fileNotFound);
    EXPECT_TRUE(outcome.abandoned);
    EXPECT_TRUE(outcome.entries.empty());
    EXPECT_FALSE(outcome.channelStillOpen);
}

TEST(ReaderFileTest, FirstFieldErrorStillReadsTheSecondBeforeTheTest) {
    // Both fields past the end: one test, after both, ends the reading.
    TempFolder folder;
    ErrorTrap trap;
    SystemFiles systemFiles;
    FileChannels channels(trap, systemFiles);
    testing::EntryRecorder entries;
    RunPass pass(channels);
    const std::int32_t entryCount = readOutputFile(pass, folder.write("blanks.dat", "  "), entries);
    EXPECT_TRUE(pass.abandoned());
    EXPECT_EQ(pass.error().failure.number, error::inputPastEnd);
    // The count includes the entry whose fields both ran past the end.
    EXPECT_EQ(entryCount, 1);
}

#if defined(__SANITIZE_ADDRESS__)
// Set when built with the address sanitizer, under GCC's macro or Clang's feature test.
#define KELVODRUM_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVODRUM_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

// The address-space limit is set in a child process, whose return value is the test's outcome, so
// the test process keeps its own limit.
TEST(ReaderFileTest, RunningOutOfMemoryRaisesOutOfMemory) {
#ifdef KELVODRUM_UNDER_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
    TempFolder folder;
    // Two bytes per entry, each entry (0, 0) and so a hit: 4 million hits want 32 MB.
    std::string bytes;
    // Each ,, is one entry of two empty fields, (0, 0) and so a hit.
    for (int i = 0; i < 4'000'000; ++i) bytes += ",,";
    const std::string path = folder.write("many.dat", bytes);
    // Return codes 100 to 104 tell setup failures and exceptions apart from the error number the
    // reader reports.
    constexpr int limitNotApplied = 104;
    const int status = testing::runInChild([&] {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        unsigned long pages = 0;
        if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1) return 100;
        std::fclose(statm);
        // The limit is the memory in use now, pages times page size, plus 16 MiB, well below the
        // 32 MB the hits want.
        limit.rlim_cur = pages * static_cast<unsigned long>(::sysconf(_SC_PAGESIZE)) + (16ul << 20);
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return 101;
        // Some environments accept the limit without applying it.
        if (void* beyondTheLimit = std::malloc(64u << 20)) {
            std::free(beyondTheLimit);
            return limitNotApplied;
        }
        try {
            ErrorTrap trap;
            SystemFiles systemFiles;
            FileChannels channels(trap, systemFiles);
            HitList hits;
            RunPass pass(channels);
            readOutputFile(pass, path, hits);
            // With no hit kept at all the child returns 102, so the reader must have kept some
            // hits before reporting its error.
            return hits.size() > 0 ? pass.error().failure.number : 102;
        } catch (...) {
            return 103;  // an exception crossed the reader
        }
    });
    if (status == limitNotApplied) {
        GTEST_SKIP()
            << "the address-space limit takes no effect here (qemu-user, for one, does not apply it)";
    }
    EXPECT_EQ(status, error::outOfMemory);
#endif
}

// 911.5 gives 1823/2 unrounded. &H38F ends at a blank, and 9.11E2 follows a blank and a tab; both
// give 911. The blanks before Ctrl+Z are no end, but the field after them finds the Ctrl+Z, gives
// 0 with inputPastEnd and leaves it unread.
TEST(ReaderFieldTest, FieldsGiveTheirValueBeforeStoringAndEndAtCtrlZ) {
    TempFolder folder;
    ErrorTrap trap;
    SystemFiles systemFiles;
    FileChannels channels(trap, systemFiles);
    channels.openInput(fileToCheckChannel, folder.write("fields.dat",
                                                        "911.5,&H38F \t9.11E2\r\n  \x1A"
                                                        "7"));
    InputChannel* channel = channels.inputChannel(fileToCheckChannel);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(readNumberField(*channel, trap), ExtendedReal(1823) / ExtendedReal(2));
    EXPECT_EQ(readNumberField(*channel, trap), ExtendedReal(911));
    EXPECT_EQ(readNumberField(*channel, trap), ExtendedReal(911));
    EXPECT_FALSE(trap.pending());
    EXPECT_FALSE(atEnd(*channel, trap));  // a blank is no end
    EXPECT_EQ(readNumberField(*channel, trap), ExtendedReal());
    EXPECT_EQ(trap.error().failure.number, error::inputPastEnd);
    EXPECT_TRUE(atEnd(*channel, trap));  // the Ctrl+Z stays unread
    EXPECT_EQ(channel->peekByte(trap), 0x1A);
}

// Decimal and hexadecimal fields of every length around the ones taken
// straight from the buffer, exponents, tabs and line feeds among them, each
// followed by every delimiter: the reader stores what the conversion of the
// collected field text stores.
TEST(ReaderFieldTest, FieldsTakenFromTheBufferStoreWhatTheirTextConvertsTo) {
    // A fixed seed gives the same fields on every run.
    std::mt19937 random(5);
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    const auto digits = [&](int count, const char* from) {
        std::string text;
        const auto choices = static_cast<int>(std::strlen(from));
        for (int i = 0; i < count; ++i) text += from[pick(choices)];
        return text;
    };
    // The edges first: where a hex form wraps, halves and ties, the longest
    // forms taken from the buffer and the first ones past them.
    std::vector<std::string> fields = {"&HFFFF",
                                       "&H8000",
                                       "&H7FFF",
                                       "&HFFFFFFFF",
                                       "&H80000000",
                                       "&H7FFFFFFF",
                                       "&H0FFFF",
                                       "&h10000",
                                       "&H123456789",
                                       "0.5",
                                       "1.5",
                                       "2.5",
                                       "-2.5",
                                       "999999999.5",
                                       "1.000000005",
                                       "1.0000000005",
                                       ".5",
                                       "5.",
                                       "-.5",
                                       "+7",
                                       "-",
                                       "&H",
                                       "1234567890",
                                       "123456789",
                                       "9.11E2",
                                       "1.5e-3",
                                       "2.5E0",
                                       "25E-1",
                                       "35d-1",
                                       "1E9",
                                       "3E9",
                                       "-2147483648",
                                       "2147483648",
                                       "21474836.48E2",
                                       "1E-19",
                                       "5E+",
                                       "\t",
                                       "9\t1\n1",
                                       "\n-5",
                                       "2147483647",
                                       "2147483648",
                                       "-2147483648",
                                       "-2147483649",
                                       "00000000002147483647",
                                       "0000000000000000000000000005",
                                       "99999999999",
                                       "-00000000000000000000000000000000000000000000000000000000000001",
                                       "000000000000000000000000000000000000000000000000000000000000001",
                                       "12345678901234567890"};
    // 4000 fields, an even count, so they pair into 2000 entries.
    while (fields.size() < 4000) {
        std::string text;
        if (pick(4) == 0) {
            // A quarter of the fields are hex forms of up to ten digits; the rest are decimal with
            // optional sign, fraction and exponent.
            text = std::string("&") + "Hh"[pick(2)] + digits(pick(11), "0123456789abcdefABCDEFF");
        } else {
            text = std::string(pick(3) == 0 ? "-" : pick(6) == 0 ? "+" : "") + digits(pick(12), "0123456789");
            if (pick(2) == 0) text += "." + digits(pick(12), pick(2) == 0 ? "05" : "0123456789");
            if (pick(3) == 0) text += "EeDd"[pick(4)] + digits(pick(2), "+-") + digits(pick(5), "0123456789");
        }
        if (pick(8) == 0) {
            // A long integer, often after leading zeros.
            text = std::string(pick(3) == 0 ? "-" : "") +
                   std::string(static_cast<std::size_t>(pick(60)), '0') + digits(pick(14), "0123456789");
        }
        // Tabs and line feeds, which a field skips.
        for (int uncollected = pick(3) == 0 ? pick(3) : 0; uncollected > 0; --uncollected)
            text.insert(static_cast<std::size_t>(pick(static_cast<int>(text.size()) + 1)), 1,
                        "\t\n"[pick(2)]);
        fields.push_back(text);
    }
    // A field's delimiter takes blanks and one comma after them, and an
    // empty field needs its comma: blanks come only before a field that is
    // not empty.
    const auto collected = [](std::string text) {
        // The text the reader keeps: the field minus its tabs and line feeds.
        std::erase_if(text, [](char c) { return c == '\t' || c == '\n'; });
        return text;
    };
    std::string bytes;
    for (std::size_t field = 0; field < fields.size(); ++field) {
        const bool empty = collected(fields[field]).empty();
        const bool blanksFit = !empty && field + 1 < fields.size() && !collected(fields[field + 1]).empty();
        // An empty field always takes a comma. Otherwise a field takes a comma a third of the
        // time, blanks and a tab only when this and the next field are both non-empty, and CR LF
        // in every other case.
        bytes += fields[field] + (empty || pick(3) == 0 ? "," : blanksFit && pick(2) == 0 ? " \t " : "\r\n");
    }
    TempFolder folder;
    const auto outcome = readFile(folder.write("fields.dat", bytes));
    ASSERT_EQ(outcome.entries.size(), fields.size() / 2);
    for (std::size_t entry = 0; entry < outcome.entries.size(); ++entry) {
        // Each stored value must be what storedFieldValue gives for the collected text, with the
        // even-numbered field first.
        EXPECT_EQ(outcome.entries[entry].first, storedFieldValue(collected(fields[2 * entry])))
            << fields[2 * entry];
        EXPECT_EQ(outcome.entries[entry].second, storedFieldValue(collected(fields[2 * entry + 1])))
            << fields[2 * entry + 1];
    }
}

TEST(HitListTest, KeepsOnlyTheHitsInFileOrder) {
    HitList hits;
    // Every entry a hit but each third, whose pick-3 number differs by one.
    std::vector<Hit> expected;
    // Entry i has date -i. Every third entry has pick-3 number -i + 1, so it is not a hit.
    for (std::int32_t i = 1; i <= 30000; ++i) {
        const bool hit = i % 3 != 0;
        ASSERT_TRUE(hits.take(i, Entry{-i, hit ? -i : -i + 1}));
        if (hit) expected.push_back(Hit{i, -i});
    }
    ASSERT_EQ(hits.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        // Hits keep the entry's index and its date as number, in the order taken.
        ASSERT_EQ(hits[k].index, expected[k].index);
        ASSERT_EQ(hits[k].number, expected[k].number);
    }
}

}  // namespace
}  // namespace kelvodrum
