/*
 * Checks writing through FileChannels: that an output open empties the file, that each write
 * reaches the file at once, and how column and position follow text, numbers, tabTo and line ends.
 * It also checks how closing releases descriptors. Most tests use the fixture's channel 1 on a
 * real temporary folder. The short-write test uses MemoryFiles instead, which takes a limited
 * count of bytes per call, to show that FileChannels keeps writing until every byte is taken.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/open_descriptors.h"
#include "services/system_files.h"
#include "support/channel_probe.h"
#include "support/memory_files.h"
#include "support/temp_folder.h"

namespace kelvodrum {
namespace {

// Declaration order builds trap and systemFiles before channels, which holds references to both.
class FileChannelsWrite : public ::testing::Test {
protected:
    testing::TempFolder folder;
    ErrorTrap trap;
    SystemFiles systemFiles;
    FileChannels channels{trap, systemFiles};

    // Opens channel 1 on a file in the temporary folder, expects no error, and returns the bare
    // name for later reads.
    std::string openOutput(const std::string& name) {
        channels.openOutput(1, folder.path(name));
        EXPECT_FALSE(trap.pending()) << int(trap.error().failure.number);
        return name;
    }
    std::uint32_t column() const { return testing::openOutputChannel(channels, 1)->column(); }
};

TEST_F(FileChannelsWrite, ExistingFileIsEmptiedAndHoldsOnlyWhatIsWritten) {
    folder.write("old.DAT", std::string(10000, 'x'));
    // Opening for output empties the 10000-byte file before anything is written.
    openOutput("old.DAT");
    EXPECT_EQ(folder.read("old.DAT"), "");
    channels.writeText(1, "101");
    channels.writeText(1, "  ");
    channels.writeText(1, "9");
    channels.writeText(1, "1");
    channels.writeText(1, "1");
    // A line end writes a carriage return and a line feed.
    channels.writeLineEnd(1);
    channels.closeAll();
    EXPECT_FALSE(trap.pending());
    EXPECT_EQ(folder.read("old.DAT"), "101  911\r\n");
}

TEST_F(FileChannelsWrite, NewFileExistsBeforeAnythingIsWritten) {
    openOutput("new.DAT");
    EXPECT_TRUE(folder.exists("new.DAT"));
    EXPECT_EQ(folder.read("new.DAT"), "");
    EXPECT_EQ(channels.find(1)->kind(), DeviceKind::disk);
}

TEST_F(FileChannelsWrite, EveryWriteReachesTheFileAtOnce) {
    openOutput("out.CHK");
    channels.writeText(1, "Line");
    EXPECT_EQ(folder.read("out.CHK"), "Line");
    // A positive number is written with a blank on each side, so 365 adds " 365 ".
    channels.writeNumber(1, 365);
    EXPECT_EQ(folder.read("out.CHK"), "Line 365 ");
    channels.writeLineEnd(1);
    EXPECT_EQ(folder.read("out.CHK"), "Line 365 \r\n");
}

TEST_F(FileChannelsWrite, ColumnAndPositionFollowTheWrites) {
    openOutput("out.CHK");
    channels.writeText(1, "");
    EXPECT_EQ(column(), 0u);
    channels.writeText(1, "abc");
    channels.writeNumber(1, 365);
    // "abc" is 3 bytes and " 365 " is 5, so the column is 8.
    EXPECT_EQ(column(), 8u);
    channels.writeLineEnd(1);
    EXPECT_EQ(column(), 0u);
    // The lowest int is written as "-2147483648 " with no leading blank: 12 bytes.
    channels.writeNumber(1, -2147483647 - 1);
    EXPECT_EQ(column(), 12u);
    // Position counts every byte of the file: 8, then 2 for the line end, then 12, which gives 22.
    EXPECT_EQ(testing::openOutputChannel(channels, 1)->position(), 22u);
}

TEST_F(FileChannelsWrite, TabToOnALineOfEightBytes) {
    const struct {
        int n;
        std::string after;
        std::uint32_t column;
    } cases[] = {
        {15, "12345678      ", 14}, {9, "12345678", 8},  {5, "12345678\r\n    ", 4},
        {0, "12345678", 8},         {-3, "12345678", 8}, {40, "12345678" + std::string(31, ' '), 39},
    };
    // tabTo(n) moves to column n-1. After 8 bytes, 15 adds 6 blanks and 9 is already in place. 5
    // lies behind, so a line end and 4 blanks are written. 0 and -3 write nothing, and 40 adds 31
    // blanks.
    for (const auto& c : cases) {
        // Reopening for output empties tab.txt at the start of each round.
        openOutput("tab.txt");
        channels.writeText(1, "12345678");
        channels.tabTo(1, c.n);
        EXPECT_FALSE(trap.pending()) << c.n;
        EXPECT_EQ(folder.read("tab.txt"), c.after) << c.n;
        EXPECT_EQ(column(), c.column) << c.n;
        channels.closeChannel(1);
    }
}

TEST(FileChannelsShortWrites, AWriteThatTakesPartIsContinuedWithTheRest) {
    // An output line's pieces and a report row's: text, number text, blanks
    // of tabTo and line ends, each cut short at every length below its own.
    const auto writeSome = [](FileChannels& channels) {
        channels.writeText(1, "1231");
        channels.writeText(1, "  ");
        channels.writeText(1, "7");
        channels.writeLineEnd(1);
        channels.tabTo(1, 1);
        channels.writeText(1, "    4015");
        channels.tabTo(1, 15);
        channels.writeNumber(1, 911);
        channels.tabTo(1, 40);
        channels.writeNumber(1, -2147483647 - 1);
        channels.writeLineEnd(1);
    };
    const auto bytesTakingAtMost = [&](std::size_t count, std::uint32_t& column, std::uint64_t& position) {
        testing::MemoryFiles files;
        // Each write call takes at most count bytes. A count of 0 gives the reference bytes in
        // whole.
        files.takeAtMost(count);
        ErrorTrap trap;
        FileChannels channels(trap, files);
        channels.openOutput(1, "out");
        writeSome(channels);
        EXPECT_FALSE(trap.pending()) << count << ": " << int(trap.error().failure.number);
        column = testing::openOutputChannel(channels, 1)->column();
        position = testing::openOutputChannel(channels, 1)->position();
        channels.closeAll();
        return std::string(files.bytes("out"));
    };
    std::uint32_t wholeColumn = 0;
    std::uint64_t wholePosition = 0;
    const std::string whole = bytesTakingAtMost(0, wholeColumn, wholePosition);
    // Worked row: "    4015" ends at column 8. tabTo 15 adds 6 blanks, and " 911 " brings the
    // column to 19. tabTo 40 then adds 20 blanks before the lowest int.
    ASSERT_EQ(whole, "1231  7\r\n    4015       911 " + std::string(20, ' ') + "-2147483648 \r\n");
    // Each count from 1 to 16 splits the pieces at other places. The bytes, the final column 0 and
    // the position must match the whole run.
    for (std::size_t count = 1; count <= 16; ++count) {
        // Column starts at 1, so a probe that never sets it cannot pass the check for 0.
        std::uint32_t column = 1;
        std::uint64_t position = 0;
        EXPECT_EQ(bytesTakingAtMost(count, column, position), whole) << count;
        EXPECT_EQ(column, 0u) << count;
        EXPECT_EQ(position, whole.size()) << count;
    }
}

TEST_F(FileChannelsWrite, TabToOneAtALineStartWritesNothing) {
    openOutput("tab.txt");
    // At column 0 tabTo(1) is already in place, both at the start of the file and after a line
    // end.
    channels.tabTo(1, 1);
    channels.writeText(1, "a");
    channels.writeLineEnd(1);
    channels.tabTo(1, 1);
    EXPECT_EQ(folder.read("tab.txt"), "a\r\n");
}

TEST_F(FileChannelsWrite, WritesOnAnInputChannelOrAnUnopenedNumberFail) {
    folder.write("in.DAT", "101  911\r\n");
    channels.openInput(5, folder.path("in.DAT"));
    ASSERT_FALSE(trap.pending());

    const struct {
        int number;
        std::uint8_t error;
    } cases[] = {{5, error::badFileMode}, {4, error::badChannelNumber}};
    for (const auto& c : cases) {
        trap.clearError();
        channels.writeText(c.number, "x");
        EXPECT_EQ(trap.error().failure.number, c.error);
        trap.clearError();
        channels.writeNumber(c.number, 1);
        EXPECT_EQ(trap.error().failure.number, c.error);
        trap.clearError();
        channels.writeLineEnd(c.number);
        EXPECT_EQ(trap.error().failure.number, c.error);
        trap.clearError();
        channels.tabTo(c.number, 10);
        EXPECT_EQ(trap.error().failure.number, c.error);
    }
    // None of the refused writes changed the input file.
    EXPECT_EQ(folder.read("in.DAT"), "101  911\r\n");
}

TEST_F(FileChannelsWrite, ClosingWhatIsNotOpenRaisesNothing) {
    channels.closeChannel(4);
    channels.closeAll();
    EXPECT_FALSE(trap.pending());
    // Closing a number that is not open, or an empty table, raises no error.
    EXPECT_TRUE(channels.empty());
}

TEST_F(FileChannelsWrite, CloseAllClosesEveryChannelAndReleasesTheFiles) {
    const long before = testing::openDescriptorCount();
    channels.openOutput(1, folder.path("a"));
    channels.openOutput(3, folder.path("b"));
    folder.write("c", "c");
    channels.openInput(5, folder.path("c"));
    // Each of the three open channels holds one descriptor.
    EXPECT_EQ(testing::openDescriptorCount(), before + 3);
    channels.closeAll();
    EXPECT_FALSE(trap.pending());
    EXPECT_TRUE(channels.empty());
    EXPECT_EQ(testing::openDescriptorCount(), before);
    // Released files can be opened again on the same numbers.
    channels.openOutput(1, folder.path("a"));
    channels.openInput(5, folder.path("c"));
    EXPECT_FALSE(trap.pending());
}

TEST_F(FileChannelsWrite, ACloseFailureIsRaisedButTheChannelIsClosed) {
    openOutput("a");
    channels.openOutput(3, folder.path("b"));
    // Close channel 1's descriptor behind its back: releasing it then fails.
    ::close(channels.find(1)->descriptor());
    channels.closeAll();
    EXPECT_TRUE(trap.pending());
    // The failed release raises error::internal, yet closeAll still empties the table, channel 3
    // included.
    EXPECT_EQ(trap.error().failure.number, error::internal);
    EXPECT_TRUE(channels.empty());
}

TEST_F(FileChannelsWrite, DestructorClosesWithoutRaising) {
    const long before = testing::openDescriptorCount();
    {
        FileChannels scoped(trap, systemFiles);
        scoped.openOutput(1, folder.path("a"));
        scoped.writeText(1, "kept");
    }
    // Destroying scoped closed its file without raising an error. The descriptor count is back to
    // where it was and the text is in the file.
    EXPECT_FALSE(trap.pending());
    EXPECT_EQ(testing::openDescriptorCount(), before);
    EXPECT_EQ(folder.read("a"), "kept");
}

}  // namespace
}  // namespace kelvodrum
