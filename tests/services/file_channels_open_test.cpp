/*
 * Checks how FileChannels opens files for input and output and how each failure is reported. Most
 * tests use the fixture's open helper. It clears the trap and opens channel 1, and if an error is
 * raised it also checks that the channel table and the count of open descriptors have not changed.
 * Each failure case is therefore also checked for leaked descriptors and half-opened channels.
 * Other tests build their own SystemFiles or FileChannels to vary locking and name length, or fork
 * a child to hold a lock or to run under other permissions.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/open_descriptors.h"
#include "services/system_files.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace kelvodrum {
namespace {

enum class Direction { output, input };

// Members are built in declaration order, so trap and systemFiles exist before channels takes
// references to both.
class FileChannelsOpen : public ::testing::Test {
protected:
    testing::TempFolder folder;
    ErrorTrap trap;
    SystemFiles systemFiles;
    FileChannels channels{trap, systemFiles};

    // Opens the name on channel 1 and gives the error number raised (0 for
    // none). A failed open must leave the table as it was and no file held.
    std::uint8_t open(Direction direction, const std::string& name) {
        trap.clearError();
        // Counted before the open, so a failed open that leaves a descriptor behind shows up as a
        // higher count.
        const long before = testing::openDescriptorCount();
        // After a failed open, find(1) must still give this same pointer, nullptr included.
        const Channel* wasOpen = channels.find(1);
        if (direction == Direction::output) {
            channels.openOutput(1, name);
        } else {
            channels.openInput(1, name);
        }
        if (trap.pending()) {
            EXPECT_EQ(channels.find(1), wasOpen) << name;
            EXPECT_EQ(testing::openDescriptorCount(), before) << name;
        }
        // Zero means the open succeeded, and any other value is compared with the error constants.
        return trap.pending() ? trap.error().failure.number : 0;
    }
};

TEST_F(FileChannelsOpen, FailuresOfTheRealSystemGiveTheirErrorNumbers) {
    folder.write("data.DAT", "101  911\r\n");
    ASSERT_EQ(::mkdir(folder.path("folder").c_str(), 0777), 0);
    // The link points to itself, so resolving it loops and the open fails.
    ASSERT_EQ(::symlink("loop", folder.path("loop").c_str()), 0);
    // A FIFO that no process reads, used for the output case below.
    ASSERT_EQ(::mkfifo(folder.path("fifo").c_str(), 0666), 0);
    const struct {
        Direction direction;
        std::string name;
        std::uint8_t error;
    } cases[] = {
        {Direction::input, folder.path("missing.DAT"), error::fileNotFound},
        {Direction::input, folder.path("no-folder/missing.DAT"), error::pathNotFound},
        {Direction::output, folder.path("no-folder/new.DAT"), error::pathNotFound},
        {Direction::output, folder.path("data.DAT/new.DAT"), error::pathNotFound},
        {Direction::output, folder.path("folder"), error::permissionDenied},
        {Direction::input, folder.path("folder"), error::permissionDenied},
        {Direction::input, folder.path("loop"), error::pathFileAccess},
        // A FIFO that no process reads: at once, not a wait for a reader.
        {Direction::output, folder.path("fifo"), error::deviceUnavailable},
        {Direction::output, folder.path("nul") + std::string("\0byte", 5), error::pathFileAccess},
    };
    for (const auto& c : cases) EXPECT_EQ(open(c.direction, c.name), c.error) << c.name;
    // The name with a zero byte inside is refused whole and is not cut at that byte, so no file
    // named nul appears.
    EXPECT_FALSE(folder.exists("nul"));
}

// Descriptors stay in blocking mode and are marked close-on-exec, so programs started later do not
// inherit the channels' files.
TEST_F(FileChannelsOpen, AnOpenFileBlocksOnReadsAndWritesAndIsClosedOnExec) {
    channels.openOutput(1, folder.path("out.DAT"));
    channels.openInput(5, folder.write("in.DAT", "101  911\r\n"));
    ASSERT_FALSE(trap.pending()) << int(trap.error().failure.number);
    for (int number : {1, 5}) {
        const int fd = channels.find(number)->descriptor();
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << number;
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << number;
    }
}

TEST_F(FileChannelsOpen, BadNamesFailWithoutAnySystemCall) {
    // The folder part alone would fail with 76 if the name reached the system.
    const std::string cases[] = {"", "x*y", "x?y", folder.path("no-folder/a?b"), folder.path("no-folder/*")};
    // In both directions, empty names and names holding * or ? are refused before any folder
    // lookup; the no-folder cases show that this check comes first.
    for (const std::string& name : cases) {
        EXPECT_EQ(open(Direction::output, name), error::badFileName) << name;
        EXPECT_EQ(open(Direction::input, name), error::badFileName) << name;
    }
    // The failed output opens created no file named with a wildcard.
    EXPECT_FALSE(folder.exists("x*y"));
    EXPECT_FALSE(folder.exists("x?y"));
}

TEST_F(FileChannelsOpen, NamesAreCutTo255Bytes) {
    const std::string prefix = folder.path("");
    // kept fills the name to exactly 255 bytes, so the * and the extension lie past the cut.
    const std::string kept = prefix + std::string(255 - prefix.size(), 'k');
    // The open succeeds because the * is cut off; the channel and the file carry only the first
    // 255 bytes.
    EXPECT_EQ(open(Direction::output, kept + "*.DAT"), 0);
    EXPECT_EQ(channels.find(1)->name(), kept);
    EXPECT_TRUE(std::filesystem::exists(kept));
}

TEST_F(FileChannelsOpen, WholeNamesAreNeverCut) {
    SystemFiles files;
    // NameLength::whole turns off the 255-byte cut, so long names go to the system as they stand.
    FileChannels whole(trap, files, NameLength::whole);
    const std::string prefix = folder.path("");
    const std::string longest = folder.write(std::string(255, 'k'), "kept");
    // One byte past what a file's own name may hold: the system refuses it.
    whole.openOutput(1, longest + ".new");
    EXPECT_EQ(trap.error().failure.number, error::pathFileAccess);
    EXPECT_EQ(trap.error().failure.systemError, ENAMETOOLONG);
    // The existing 255-byte file is untouched, which shows that the name was not cut down to it.
    EXPECT_EQ(folder.read(std::string(255, 'k')), "kept");
    trap.clearError();
    whole.openInput(5, longest + ".missing");
    EXPECT_EQ(trap.error().failure.systemError, ENAMETOOLONG) << "never the 255-byte file";

    // A name of more than 255 bytes through folders is used whole.
    const std::string folders = prefix + std::string(200, 'a') + "/" + std::string(200, 'b');
    // Two 200-byte folder names make a path of more than 255 bytes in which each part stays within
    // the limit, so the whole path opens.
    std::filesystem::create_directories(folders);
    trap.clearError();
    whole.openOutput(1, folders + "/new.DAT");
    ASSERT_FALSE(trap.pending()) << failureDescription(trap.error().failure);
    EXPECT_EQ(whole.find(1)->name(), folders + "/new.DAT");
    EXPECT_TRUE(std::filesystem::exists(folders + "/new.DAT"));
}

TEST_F(FileChannelsOpen, AFailureKeepsTheSystemsCauseForItsMessage) {
    ::mkdir(folder.path("folder").c_str(), 0777);
    for (const Direction direction : {Direction::output, Direction::input}) {
        EXPECT_EQ(open(direction, folder.path("folder")), error::permissionDenied);
        // The text comes from the system's cause, which is kept with the failure, and not from the
        // error number alone.
        EXPECT_EQ(failureDescription(trap.error().failure), "is a directory");
    }
    const std::string name = folder.write("one.DAT", "101  911\r\n");
    // Channel 5 keeps one.DAT open, so a second open of it for output is refused as in use.
    channels.openInput(5, name);
    EXPECT_EQ(open(Direction::output, name), error::permissionDenied);
    EXPECT_EQ(failureDescription(trap.error().failure), "in use by another program");
}

TEST_F(FileChannelsOpen, StreamsAreLockedOnlyWhereEveryFileIs) {
    const std::string fifo = folder.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const std::string data = folder.write("data.DAT", "101  911\r\n");
    // The default SystemFiles locks every file, FIFO included, so channel 1 now holds a lock on
    // the FIFO.
    ASSERT_EQ(open(Direction::input, fifo), 0) << "the screens' channels lock the FIFO";

    // Locking::filesThatHoldData locks data files only: two channels may share the FIFO, but a
    // second channel on data.DAT is still refused.
    SystemFiles streamsShared(Locking::filesThatHoldData);
    FileChannels shared(trap, streamsShared);
    shared.openInput(5, fifo);
    shared.openInput(6, fifo);
    shared.openInput(7, data);
    EXPECT_FALSE(trap.pending()) << failureDescription(trap.error().failure);
    shared.openInput(8, data);
    EXPECT_EQ(failureDescription(trap.error().failure), "in use by another program")
        << "a disk file stays locked";

    trap.clearError();
    // A channel table on the default SystemFiles meets the FIFO lock held by the fixture's channel
    // 1.
    FileChannels screens(trap, systemFiles);
    screens.openInput(1, fifo);
    EXPECT_EQ(failureDescription(trap.error().failure), "in use by another program");
}

TEST_F(FileChannelsOpen, ChannelNumbersNegativeOrInUse) {
    // A negative number fails before any file is touched, so no file a is created.
    channels.openOutput(-1, folder.path("a"));
    EXPECT_EQ(trap.error().failure.number, error::badChannelNumber);
    EXPECT_FALSE(folder.exists("a"));

    folder.write("keep.DAT", "keep");
    ASSERT_EQ(open(Direction::output, folder.path("a")), 0);
    // Channel 1 already holds a, so both opens fail before keep.DAT is emptied, and channel 1
    // still names a.
    EXPECT_EQ(open(Direction::output, folder.path("keep.DAT")), error::channelAlreadyOpen);
    EXPECT_EQ(open(Direction::input, folder.path("keep.DAT")), error::channelAlreadyOpen);
    EXPECT_EQ(folder.read("keep.DAT"), "keep");
    EXPECT_EQ(channels.find(1)->name(), folder.path("a"));
}

TEST_F(FileChannelsOpen, InputLeavesTheFileAsItIs) {
    folder.write("empty.DAT", "");
    ASSERT_EQ(open(Direction::input, folder.path("empty.DAT")), 0);
    EXPECT_EQ(channels.findInput(1)->bufferEnd(), channels.findInput(1)->unreadBytes());
    EXPECT_NE(channels.findInput(1), nullptr);
    // Closing an input channel neither deletes the file nor rewrites it.
    channels.closeAll();
    EXPECT_TRUE(folder.exists("empty.DAT"));
    EXPECT_EQ(folder.read("empty.DAT"), "");
}

TEST_F(FileChannelsOpen, AFileHeldByAnotherProgramIsNeitherOpenedNorEmptied) {
    const std::string name = folder.write("held.DAT", "held bytes");
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(name.c_str(), O_RDONLY);
        // The child takes an exclusive flock, reports whether it got it, and holds it until
        // release is closed.
        const char flag = ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &flag, 1);
        char ignored;
        (void)!::read(release[0], &ignored, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char flag = 0;
    ASSERT_EQ(::read(ready[0], &flag, 1), 1);
    ASSERT_EQ(flag, 'y');

    // With the lock held by the child, neither open succeeds, and the output open does not empty
    // the file first.
    EXPECT_EQ(open(Direction::output, name), error::permissionDenied);
    EXPECT_EQ(open(Direction::input, name), error::permissionDenied);
    EXPECT_EQ(folder.read("held.DAT"), "held bytes");

    ::close(release[1]);
    ::close(ready[0]);
    int status = 0;
    ::waitpid(holder, &status, 0);
    // Once the holder exits its lock is gone, and the same input open succeeds.
    EXPECT_EQ(open(Direction::input, name), 0);
}

TEST_F(FileChannelsOpen, ASecondChannelOnTheSameFileIsRefused) {
    const std::string name = folder.write("one.DAT", "101  911\r\n");
    channels.openInput(5, name);
    ASSERT_FALSE(trap.pending());
    // The output open is refused while channel 5 reads the file, and the file keeps its bytes.
    EXPECT_EQ(open(Direction::output, name), error::permissionDenied);
    EXPECT_EQ(folder.read("one.DAT"), "101  911\r\n");
}

TEST(FileChannelsPermissions, AccessDeniedByTheSystemGives70) {
    testing::TempFolder folder;
    const std::string readOnly = folder.write("read-only.DAT", "old");
    ::chmod(readOnly.c_str(), 0444);
    const std::string closedFolder = folder.path("closed");
    ::mkdir(closedFolder.c_str(), 0555);
    const std::string unreadable = folder.write("unreadable.DAT", "old");
    ::chmod(unreadable.c_str(), 0200);

    const struct {
        Direction direction;
        std::string name;
    } cases[] = {
        {Direction::output, readOnly},
        {Direction::output, closedFolder + "/new.DAT"},
        {Direction::input, unreadable},
    };
    for (const auto& c : cases) {
        // Each case runs through runInChild, and the error number raised there comes back as the
        // result.
        const int result = testing::runInChild(
            [&] {
                ErrorTrap trap;
                SystemFiles systemFiles;
                FileChannels channels(trap, systemFiles);
                if (c.direction == Direction::output) {
                    channels.openOutput(1, c.name);
                } else {
                    channels.openInput(1, c.name);
                }
                return trap.pending() ? int(trap.error().failure.number) : 0;
            },
            true);
        EXPECT_EQ(result, error::permissionDenied) << c.name;
    }
    // The failed opens neither emptied the read-only file nor created a file in the closed folder.
    EXPECT_EQ(folder.read("read-only.DAT"), "old");
    EXPECT_FALSE(folder.exists("closed/new.DAT"));
}

}  // namespace
}  // namespace kelvodrum
