/*
 * Checks how FileChannels reports output that cannot reach its target: a file stopped by a size
 * limit, the /dev/full device, and a FIFO whose reader has gone. Each test builds an ErrorTrap and
 * a SystemFiles, puts a FileChannels over them, opens channel 1 for output and writes. It reads
 * the failure number from the trap and clears the trap before the next call, so each check sees
 * only its own error. Column and position come from the openOutputChannel probe and show how much
 * of a failed write the channel counted.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/system_files.h"
#include "support/channel_probe.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace kelvodrum {
namespace {

// Holds only fixed-size numbers, so one write can send it whole through a pipe and one read can
// take it back.
struct WriteOutcome {
    std::uint8_t partialWriteError = 0;
    std::uint8_t nextWriteError = 0;
    std::uint8_t lineEndError = 0;
    std::uint32_t column = 0;
    std::uint64_t position = 0;
};

TEST(FileChannelsFullDisk, TheWriteThatDoesNotFitRaises61AndEarlierBytesStay) {
    testing::TempFolder folder;
    const std::string name = folder.path("full.DAT");
    // The lambda's return value comes back as the status, and its counters come back through this
    // pipe.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);

    // A file size limit of 100 bytes plays the full disk: the write that
    // crosses it is cut short, later writes fail with EFBIG.
    const int status = testing::runInChild([&] {
        // Soft and hard limits are both 100 bytes, so any write past byte 100 of a file fails.
        const rlimit limit{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Crossing the limit raises SIGXFSZ, and by default that ends the process; once it is
        // ignored, the write returns an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        ErrorTrap trap;
        SystemFiles systemFiles;
        FileChannels channels(trap, systemFiles);
        channels.openOutput(1, name);
        for (char piece : {'a', 'b', 'c'}) channels.writeText(1, std::string(30, piece));
        // Three 30-byte pieces fill 90 bytes, which is under the limit. An error here means the
        // setup failed, and the child reports it as status 1.
        if (trap.pending()) return 1;

        WriteOutcome outcome;
        // Only 10 of these 30 bytes fit before the limit at 100.
        channels.writeText(1, std::string(30, 'd'));
        outcome.partialWriteError = trap.error().failure.number;
        trap.clearError();
        // The file now stands at the limit, so even one byte fails.
        channels.writeText(1, "e");
        outcome.nextWriteError = trap.error().failure.number;
        trap.clearError();
        channels.writeLineEnd(1);
        outcome.lineEndError = trap.error().failure.number;
        outcome.column = testing::openOutputChannel(channels, 1)->column();
        outcome.position = testing::openOutputChannel(channels, 1)->position();
        // Status 2 tells the parent that the report did not arrive whole.
        return ::write(report[1], &outcome, sizeof outcome) == sizeof outcome ? 0 : 2;
    });
    ASSERT_EQ(status, 0);
    WriteOutcome outcome;
    ASSERT_EQ(::read(report[0], &outcome, sizeof outcome), static_cast<ssize_t>(sizeof outcome));
    ::close(report[0]);
    ::close(report[1]);

    EXPECT_EQ(outcome.partialWriteError, error::diskFull);
    EXPECT_EQ(outcome.nextWriteError, error::diskFull);
    EXPECT_EQ(outcome.lineEndError, error::diskFull);
    // Column and position stay at 90 although ten 'd' bytes reached the file, so a write that
    // fails partway adds nothing to them.
    EXPECT_EQ(outcome.column, 90u);
    EXPECT_EQ(outcome.position, 90u);
    EXPECT_EQ(folder.read("full.DAT"),
              std::string(30, 'a') + std::string(30, 'b') + std::string(30, 'c') + std::string(10, 'd'));
}

// /dev/full opens without error but refuses every write for lack of space. The channel is classed
// as a device.
TEST(FileChannelsFullDisk, AFullDeviceRaises61AndIsNotCut) {
    ErrorTrap trap;
    SystemFiles systemFiles;
    FileChannels channels(trap, systemFiles);
    channels.openOutput(1, "/dev/full");
    ASSERT_FALSE(trap.pending()) << int(trap.error().failure.number);
    EXPECT_EQ(channels.find(1)->kind(), DeviceKind::device);

    // Neither the failed text nor the failed tabTo blanks move the column from 0.
    channels.writeText(1, "101");
    EXPECT_EQ(trap.error().failure.number, error::diskFull);
    EXPECT_EQ(testing::openOutputChannel(channels, 1)->column(), 0u);
    trap.clearError();
    channels.tabTo(1, 20);
    EXPECT_EQ(trap.error().failure.number, error::diskFull);
    EXPECT_EQ(testing::openOutputChannel(channels, 1)->column(), 0u);
}

TEST(FileChannelsFullDisk, APipeWithNoReaderLeftRaises75) {
    testing::TempFolder folder;
    const std::string fifo = folder.path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // The terminal layer ignores SIGPIPE for the whole program; so does this test.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);

    // The reader opens the FIFO, says so, and leaves once told to.
    int ready[2];
    int leave[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(leave), 0);
    // The reader opens the FIFO first so that the parent's output open finds a reader and does not
    // fail.
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        // O_NONBLOCK lets a read-only open of a FIFO return without waiting for a writer.
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        (void)!::write(ready[1], "r", 1);
        char byte = 0;
        ::close(leave[1]);
        (void)!::read(leave[0], &byte, 1);
        ::close(fd);
        ::_exit(0);
    }
    char byte = 0;
    // Waits until the reader holds the FIFO open before the output open is tried.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ErrorTrap trap;
    SystemFiles systemFiles;
    FileChannels channels(trap, systemFiles);
    channels.openOutput(1, fifo);
    ASSERT_FALSE(trap.pending()) << int(trap.error().failure.number);
    ::close(leave[1]);
    int status = 0;
    ::waitpid(reader, &status, 0);

    channels.writeText(1, "101  911");
    EXPECT_EQ(trap.error().failure.number, error::pathFileAccess);
    EXPECT_EQ(testing::openOutputChannel(channels, 1)->column(), 0u);
    // Restores the SIGPIPE handler saved above.
    std::signal(SIGPIPE, previous);
    for (int fd : {ready[0], ready[1], leave[0]}) ::close(fd);
}

}  // namespace
}  // namespace kelvodrum
