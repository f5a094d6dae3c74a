/*
 * Low-level reads and writes on a channel's descriptor, each system call made through
 * retryInterrupted.
 */
#include "services/channel_io.h"

#include <unistd.h>

#include "services/file_channels.h"

namespace kelvodrum {

ssize_t readBlock(FileChannel& channel) {
    // A disk channel reads at its own tracked position with pread, leaving the descriptor's offset
    // untouched; any other device reads on from where the stream is.
    if (channel.kind == DeviceKind::disk) {
        return retryInterrupted([&] {
            return ::pread(channel.fd, channel.buffer.data(), channel.buffer.size(),
                           static_cast<off_t>(channel.position));
        });
    }
    return retryInterrupted([&] { return ::read(channel.fd, channel.buffer.data(), channel.buffer.size()); });
}

// One write call, whose byte count may fall short of the bytes given.
ssize_t writeOnce(int fd, std::string_view bytes) {
    return retryInterrupted([&] { return ::write(fd, bytes.data(), bytes.size()); });
}

}  // namespace kelvodrum
