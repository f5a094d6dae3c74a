/*
 * Loops write() until every byte is out, stepping past each partial write. EINTR retries at once
 * and EAGAIN waits in poll() for room. A zero-byte write or any other error returns false.
 */
#include "console/terminal/write_all.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

namespace kelvodrum {

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd, POLLOUT, 0};
            // An interrupted poll() is not a failure: the loop simply tries the write again.
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace kelvodrum
