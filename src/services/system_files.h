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

// Which files are locked against other programs while a channel holds them.
// The screens lock every file they open. The command line locks only the
// files that hold data: a pipe, a socket or a terminal is a stream that the
// programs of a pipeline share, and a lock there would only make two ends of
// one pipe refuse each other.
enum class Locking { everyFile, filesThatHoldData };

// The system's files through POSIX descriptors. Every descriptor is opened
// close-on-exec and locked as `Locking` says, so no other program shares a
// file while a channel holds it; a disk file opened for writing is emptied
// once the lock is held.
class SystemFiles final : public FileStore {
public:
    explicit SystemFiles(Locking locking = Locking::everyFile) : locking_(locking) {}

    FileError openForReading(const std::string& name, OpenedFile& opened) override;
    FileError openForWriting(const std::string& name, OpenedFile& opened) override;
    // The file the name reaches, either way.
    std::optional<FileIdentity> identityOf(const std::string& name, OpenedFor use) override;

private:
    Locking locking_;
};

// A channel's file on a standard stream the program was started with: a
// copy of its descriptor, so that closing the channel leaves the stream open.
// It is the caller's file, taken where it stands: neither locked nor emptied.
// Standard input is read on from where it stands, as a stream; standard
// output on a disk file is a disk file written from where it stands. A closed
// stream fails with EBADF.
FileError openStandardInput(OpenedFile& opened);
FileError openStandardOutput(OpenedFile& opened);

}  // namespace kelvodrum
