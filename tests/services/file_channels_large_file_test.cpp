#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/system_files.h"
#include "support/temp_folder.h"

namespace kelvodrum {
namespace {

static_assert(sizeof(off_t) >= 8, "file offsets need 64 bits");

// Just below 2 GiB, where a 32-bit file offset ends.
constexpr off_t nearTwoGibibytes = (off_t{1} << 31) - 4;

// Whether the file system takes a byte beyond 2 GiB in a sparse file at all.
bool fileSystemTakesLargeFiles(const std::string& name, std::string& refusal) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    const bool taken = fd >= 0 && ::pwrite(fd, "x", 1, off_t{1} << 31) == 1;
    if (!taken) refusal = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    ::unlink(name.c_str());
    return taken;
}

TEST(FileChannelsLargeFile, WritesAndReadsBackPastTwoGibibytes) {
    testing::TempFolder folder;
    std::string refusal;
    if (!fileSystemTakesLargeFiles(folder.path("probe"), refusal)) {
        GTEST_SKIP() << "the temporary folder's file system refuses a file past 2 GiB: " << refusal;
    }

    ErrorTrap trap;
    SystemFiles systemFiles;
    FileChannels channels(trap, systemFiles);
    const std::string name = folder.path("large.DAT");
    channels.openOutput(1, name);
    ASSERT_FALSE(trap.pending());
    // Output channels write at the file's own offset: moving it leaves a hole
    // in front, so the file is large but takes almost no room.
    ASSERT_EQ(::lseek(channels.find(1)->descriptor(), nearTwoGibibytes, SEEK_SET), nearTwoGibibytes);
    channels.writeText(1, "1231  911");
    channels.writeLineEnd(1);
    channels.closeChannel(1);
    EXPECT_FALSE(trap.pending()) << "error " << int{trap.error().failure.number};

    struct stat written {};
    ASSERT_EQ(::stat(name.c_str(), &written), 0);
    EXPECT_EQ(written.st_size, nearTwoGibibytes + 11);

    channels.openInput(5, name);
    InputChannel* input = channels.inputChannel(5);
    ASSERT_NE(input, nullptr);
    // The hole reads as zeros. Reading on from just before the written bytes
    // (rather than through the whole hole, seconds of reading) takes the
    // channel past the offset where 32 bits end.
    EXPECT_EQ(input->peekByte(trap), 0);
    input->resumeAt(static_cast<std::uint64_t>(nearTwoGibibytes) - 5);
    std::string bytes;
    for (int byte = input->peekByte(trap); byte >= 0; byte = input->peekByte(trap)) {
        bytes += static_cast<char>(byte);
        input->skipByte();
    }
    EXPECT_EQ(input->bytesConsumed(), static_cast<std::uint64_t>(nearTwoGibibytes) + 11);
    EXPECT_EQ(bytes, std::string(5, '\0') + "1231  911\r\n");
    EXPECT_FALSE(trap.pending()) << "error " << int{trap.error().failure.number};
    channels.closeAll();
}

}  // namespace
}  // namespace kelvodrum
