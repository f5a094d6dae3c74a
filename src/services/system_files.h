#pragma once

#include <cerrno>

#include "services/file_channels.h"

namespace kelvodrum {

// Runs a system call again for as long as a signal interrupts it.
template <typename Call>
auto retryInterrupted(Call call) {
    auto result = call();
    while (result < 0 && errno == EINTR) result = call();
    return result;
}

// The one owner of a POSIX descriptor: closes it when it goes, unless it was
// released or closed before. -1 holds nothing.
class UniqueDescriptor {
public:
    UniqueDescriptor() = default;
    explicit UniqueDescriptor(int fd) : fd_(fd) {}
    ~UniqueDescriptor() { close(); }
    UniqueDescriptor(UniqueDescriptor&& other) noexcept : fd_(other.release()) {}
    UniqueDescriptor& operator=(UniqueDescriptor&& other) noexcept;
    UniqueDescriptor(const UniqueDescriptor&) = delete;
    UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release();
    // Closes the descriptor: 0, or the errno of a failed close(). Linux
    // releases the descriptor even when close() is interrupted, so that is no
    // failure.
    int close();

private:
    int fd_ = -1;
};

// The system's files through POSIX descriptors. Every descriptor is opened
// close-on-exec and locked, so no other program shares a file while a channel
// holds it; a disk file opened for writing is emptied once the lock is held.
class SystemFiles final : public FileStore {
public:
    FileError openForReading(const std::string& name, OpenedFile& opened) override;
    FileError openForWriting(const std::string& name, OpenedFile& opened) override;
};

}  // namespace kelvodrum
