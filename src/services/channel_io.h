#pragma once

#include <sys/types.h>

#include <cerrno>
#include <string_view>

namespace kelvodrum {

class FileChannel;

// Runs a system call again for as long as a signal interrupts it.
template <typename Call>
auto retryInterrupted(Call call) {
    auto result = call();
    while (result < 0 && errno == EINTR) result = call();
    return result;
}

// Reads up to one block into the channel's buffer: at the channel's position
// on a disk file, from the stream on any other device. Gives the byte count,
// or -1 with errno set.
ssize_t readBlock(FileChannel& channel);

// Hands the bytes to the system in one write call. Gives the byte count
// taken, or -1 with errno set.
ssize_t writeOnce(int fd, std::string_view bytes);

}  // namespace kelvodrum
