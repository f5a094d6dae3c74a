/*
 * Tests for reading input channels that FileChannels opens on a file store: real files through
 * SystemFiles, a fake store whose reads fail, and files held in memory. Each test opens a channel
 * number with openInput, fetches it with inputChannel and drains it byte by byte with peekByte and
 * skipByte, checking the buffer pointers, the consumed count and the ErrorTrap along the way. For
 * a regular file the first block is already buffered when the open returns, while a FIFO opens
 * with an empty buffer. The FIFO tests fork a writer process so that the channel reads while bytes
 * arrive.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/system_files.h"
#include "support/memory_files.h"
#include "support/temp_folder.h"

namespace kelvodrum {
namespace {

// Byte i is (i * 7) % 256, so byte 37 is 259 % 256 = 3; because 7 and 256 share no factor, each
// run of 256 bytes holds every value once, so a byte dropped, repeated or reordered changes the
// string.
std::string everyByteValue(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 7) % 256);
    return bytes;
}

// Reads every byte left on the channel through peekByte and skipByte.
std::string readAll(InputChannel& channel, ErrorTrap& trap) {
    std::string bytes;
    // A negative peek ends the loop, either at the end of the input or after an error put into
    // trap; the peek must come before each skip because the peek is what loads the next block.
    for (int byte = channel.peekByte(trap); byte >= 0; byte = channel.peekByte(trap)) {
        bytes += static_cast<char>(byte);
        channel.skipByte();
    }
    return bytes;
}

// channels is built from trap and systemFiles, which are declared above it so that they are
// constructed first.
class FileChannelRead : public ::testing::Test {
protected:
    testing::TempFolder folder;
    ErrorTrap trap;
    SystemFiles systemFiles;
    FileChannels channels{trap, systemFiles};
};

TEST_F(FileChannelRead, BlocksGiveEveryByteInOrder) {
    // Two full blocks and 44 bytes, so the last block read is a partial one.
    const std::size_t size = 2 * channelBlockSize + 44;
    const std::string content = everyByteValue(size);
    channels.openInput(5, folder.write("in.DAT", content));
    InputChannel* channel = channels.inputChannel(5);
    ASSERT_NE(channel, nullptr);
    // A full block is buffered by the open itself, and the byte just past the buffered bytes reads
    // as 0.
    EXPECT_EQ(channel->bufferEnd() - channel->unreadBytes(), static_cast<std::ptrdiff_t>(channelBlockSize));
    EXPECT_EQ(*channel->bufferEnd(), 0);

    EXPECT_EQ(readAll(*channel, trap), content);
    EXPECT_FALSE(trap.pending());
    EXPECT_EQ(channel->bytesConsumed(), size);
    // Once the input ends nothing is left in the buffer and bytesConsumed equals the file size.
    EXPECT_EQ(channel->bufferEnd(), channel->unreadBytes());
    EXPECT_EQ(channel->peekByte(trap), -1);
    EXPECT_EQ(folder.read("in.DAT"), content);
}

TEST_F(FileChannelRead, AnEmptyFileEndsAtOnce) {
    channels.openInput(5, folder.write("empty.DAT", ""));
    InputChannel* channel = channels.inputChannel(5);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->peekByte(trap), -1);
    EXPECT_FALSE(trap.pending());
}

TEST_F(FileChannelRead, AFileThatGrowsAfterTheOpenIsReadWhole) {
    const std::string path = folder.write("growing.DAT", "0123456789");
    channels.openInput(5, path);
    InputChannel* channel = channels.inputChannel(5);
    ASSERT_NE(channel, nullptr);
    // More than a block is appended, so the channel must read at least one block beyond the 10
    // bytes the file held at the open.
    const std::string more = everyByteValue(channelBlockSize + 100);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
    ::close(fd);
    EXPECT_EQ(readAll(*channel, trap), "0123456789" + more);
    EXPECT_FALSE(trap.pending());
}

TEST_F(FileChannelRead, OnlyOpenInputChannelsCanBeRead) {
    EXPECT_EQ(channels.inputChannel(5), nullptr);
    EXPECT_EQ(trap.error().failure.number, error::badChannelNumber);
    // The error is cleared so that the next check sees only the error from the output channel.
    trap.clearError();
    channels.openOutput(3, folder.path("report.CHK"));
    EXPECT_EQ(channels.inputChannel(3), nullptr);
    EXPECT_EQ(trap.error().failure.number, error::badFileMode);
}

TEST_F(FileChannelRead, AFifoIsReadAsWhateverItsWriterSends) {
    const std::string fifo = folder.path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const std::string content = everyByteValue(300);
    // A reader held meanwhile lets the writer open at once; the writer says
    // when it has, so the channel opens a FIFO that has its writer.
    const int holder = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child opens the FIFO for writing, signals on the ready pipe, then sends three 100-byte
    // pieces 2 ms apart and exits.
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        (void)!::write(ready[1], "w", 1);
        // Pieces that do not line up with the blocks.
        for (std::size_t at = 0; at < content.size(); at += 100) {
            (void)!::write(fd, content.data() + at, 100);
            ::usleep(2000);
        }
        ::_exit(0);
    }
    char byte = 0;
    // The parent waits for the child's signal, so openInput meets a FIFO that already has a
    // writer.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    channels.openInput(5, fifo);
    ::close(holder);
    InputChannel* channel = channels.inputChannel(5);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->kind(), DeviceKind::device);
    // Unlike a regular file, nothing is buffered at the open of a device.
    EXPECT_EQ(channel->bufferEnd(), channel->unreadBytes());
    EXPECT_EQ(readAll(*channel, trap), content);
    EXPECT_FALSE(trap.pending());
    int status = 0;
    ::waitpid(writer, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(FileChannelRead, AFifoOpensAtOnceAndItsReadWaitsForAWriterThatComesLater) {
    // A writer that sends bytes, and one that opens and closes without any:
    // the channel reads what the writer sent, and the end only after it left.
    const std::string sent[] = {"101  741\r\n", ""};
    for (const std::string& bytes : sent) {
        const std::string fifo = folder.path("pipe");
        ::unlink(fifo.c_str());
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
        // The open comes before any writer exists, and the first peek must wait until the child
        // opens, writes and exits.
        channels.openInput(5, fifo);
        InputChannel* channel = channels.inputChannel(5);
        ASSERT_NE(channel, nullptr);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            ::usleep(100000);
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            (void)!::write(fd, bytes.data(), bytes.size());
            ::_exit(0);
        }
        EXPECT_EQ(readAll(*channel, trap), bytes);
        EXPECT_FALSE(trap.pending());
        int status = 0;
        ::waitpid(writer, &status, 0);
        // Closing frees channel 5 for the next pass.
        channels.closeAll();
    }
}

TEST_F(FileChannelRead, AFailedReadEndsTheInputAndRaisesItsError) {
    channels.openInput(5, folder.write("in.DAT", everyByteValue(2 * channelBlockSize)));
    InputChannel* channel = channels.inputChannel(5);
    ASSERT_NE(channel, nullptr);
    // A write-only descriptor put in place of the channel's behind its back:
    // the next block fails.
    const int writeOnly = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writeOnly, 0);
    ASSERT_EQ(::dup2(writeOnly, channel->descriptor()), channel->descriptor());
    ::close(writeOnly);
    // The first block was buffered at the open through the original descriptor, so these reads
    // succeed; only the next block uses the write-only one.
    for (std::size_t i = 0; i < channelBlockSize; ++i) {
        ASSERT_GE(channel->peekByte(trap), 0);
        channel->skipByte();
    }
    EXPECT_EQ(channel->peekByte(trap), -1);
    EXPECT_EQ(trap.error().failure.number, error::internal);
    EXPECT_EQ(channel->bufferEnd(), channel->unreadBytes());
}

// A disk whose reads fail with EIO from a given read on.
class FailingDisk final : public FileStore {
public:
    explicit FailingDisk(int goodReads) : goodReads_(goodReads) {}

    FileError openForReading(const std::string&, OpenedFile& opened) override {
        opened.file = std::make_unique<Disk>(goodReads_);
        opened.size = 2 * channelBlockSize;
        return {};
    }
    FileError openForWriting(const std::string&, OpenedFile&) override {
        return {error::permissionDenied, 0};
    }

private:
    class Disk final : public ChannelFile {
    public:
        explicit Disk(int goodReads) : goodReadsLeft_(goodReads) {}
        long readBlock(std::uint64_t, std::uint8_t* buffer, std::size_t size) override {
            // The decrement comes after the test: with goodReads 1 the first call sees 1 and
            // succeeds, and the second sees 0 and fails with EIO.
            if (goodReadsLeft_-- <= 0) {
                errno = EIO;
                return -1;
            }
            std::fill_n(buffer, size, std::uint8_t{'7'});
            return static_cast<long>(size);
        }
        long write(std::string_view) override { return -1; }
        int close() override { return 0; }
        int descriptor() const override { return -1; }

    private:
        int goodReadsLeft_;
    };
    int goodReads_;
};

// The first read fails the open; a later one the read: the same error, its
// errno and words kept either way.
TEST(FailedReads, KeepTheirErrnoOnTheFirstReadAsOnAnyOther) {
    // With 0 good reads the block read during openInput fails and the trap is already pending, so
    // readAll is skipped; with 1 the open succeeds and the second block fails inside readAll.
    for (const int goodReads : {0, 1}) {
        FailingDisk disk(goodReads);
        ErrorTrap trap;
        FileChannels channels(trap, disk);
        channels.openInput(5, "disk.DAT");
        if (!trap.pending()) readAll(*channels.inputChannel(5), trap);
        EXPECT_EQ(trap.error().failure.number, error::diskMedia) << goodReads;
        EXPECT_EQ(trap.error().failure.systemError, EIO) << goodReads;
        EXPECT_EQ(failureDescription(trap.error().failure), "input/output error") << goodReads;
        EXPECT_EQ(trap.error().fileName, "disk.DAT") << goodReads;
    }
}

// The same channels on files held in memory: no descriptor, the same blocks.
TEST(MemoryFileChannels, ReadInBlocksAndWriteWithoutTheDisk) {
    // The content is one block plus 300 bytes, so reading crosses a block boundary.
    testing::MemoryFiles files;
    const std::string content = everyByteValue(channelBlockSize + 300);
    files.add("in.DAT", content);
    ErrorTrap trap;
    FileChannels channels(trap, files);

    channels.openInput(5, "in.DAT");
    InputChannel* channel = channels.inputChannel(5);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->descriptor(), -1);
    EXPECT_EQ(channel->bufferEnd() - channel->unreadBytes(), static_cast<std::ptrdiff_t>(channelBlockSize));
    EXPECT_EQ(readAll(*channel, trap), content);
    EXPECT_EQ(channel->bytesConsumed(), channelBlockSize + 300);

    channels.openOutput(3, "out.CHK");
    channels.tabTo(3, 4);
    channels.writeNumber(3, -7);
    channels.writeLineEnd(3);
    channels.closeAll();
    // The bytes written through tabTo, writeNumber and writeLineEnd reach the memory file only
    // after closeAll.
    EXPECT_EQ(files.bytes("out.CHK"), "   -7 \r\n");

    // A missing file raises fileNotFound and leaves no channel open.
    channels.openInput(5, "missing.DAT");
    EXPECT_EQ(trap.error().failure.number, error::fileNotFound);
    EXPECT_TRUE(channels.empty());
}

}  // namespace
}  // namespace kelvodrum
