#include "services/system_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "services/error_numbers.h"

namespace kelvodrum {

UniqueDescriptor& UniqueDescriptor::operator=(UniqueDescriptor&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

int UniqueDescriptor::release() { return std::exchange(fd_, -1); }

int UniqueDescriptor::close() {
    const int fd = release();
    if (fd < 0 || ::close(fd) == 0 || errno == EINTR) return 0;
    return errno;
}

namespace {

// Waits until the descriptor is ready for the event: a descriptor its owner
// left non-blocking (a standard stream handed over so) says EAGAIN where an
// ordinary one would wait. 0, or -1 with errno set.
int waitUntilReady(int fd, short event) {
    pollfd ready{fd, event, 0};
    return retryInterrupted([&] { return ::poll(&ready, 1, -1); }) < 0 ? -1 : 0;
}

bool wouldBlock(long result) { return result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK); }

// Whether reads wait for a writer first: a named pipe opened for reading
// with no writer reads as ended at once, before any writer has had a chance.
enum class Readers { readAtOnce, waitForWriter };

// A file as a channel holds it: a disk file is read at the channel's offset,
// any other device from the stream as it comes.
class DescriptorFile final : public ChannelFile {
public:
    DescriptorFile(UniqueDescriptor fd, DeviceKind kind, Readers readers = Readers::readAtOnce)
        : fd_(std::move(fd)), kind_(kind), readers_(readers) {}

    long readBlock(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override {
        if (kind_ == DeviceKind::disk) {
            return retryInterrupted(
                [&] { return ::pread(fd_.get(), buffer, size, static_cast<off_t>(offset)); });
        }
        // poll() on a named pipe sleeps until a writer sends bytes or has come
        // and gone, not before: the kernel reports no hang-up for the writers
        // that have not come yet. The read after it then gives the bytes, or
        // the end of the file once the writers have left, as cat reads it.
        if (readers_ == Readers::waitForWriter && waitUntilReady(fd_.get(), POLLIN) != 0) return -1;
        for (;;) {
            const long delivered = retryInterrupted([&] { return ::read(fd_.get(), buffer, size); });
            if (!wouldBlock(delivered) || waitUntilReady(fd_.get(), POLLIN) != 0) return delivered;
        }
    }
    long write(std::string_view bytes) override {
        for (;;) {
            const long taken =
                retryInterrupted([&] { return ::write(fd_.get(), bytes.data(), bytes.size()); });
            if (!wouldBlock(taken) || waitUntilReady(fd_.get(), POLLOUT) != 0) return taken;
        }
    }
    int close() override { return fd_.close(); }
    int descriptor() const override { return fd_.get(); }

private:
    UniqueDescriptor fd_;
    DeviceKind kind_;
    Readers readers_;
};

enum class Direction { reading, writing };

// Whether a disk file, locked now, holds no byte. Such a file is not
// truncated again: on ext4 a truncation to 0 marks the file for a flush of
// everything written to it at its close (the file system's guard for files
// rewritten in place), and for a new file of GENERATE's years that close took
// longer than the writing.
bool emptyOnceLocked(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && status.st_size == 0;
}

// A pipe, a socket or a terminal: a stream that programs share.
bool isStream(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISCHR(mode); }

// Opens the file and locks it as `locking` says; gives no error with
// `opened` set, or the error with nothing held.
FileError openLocked(const std::string& name, Direction direction, Locking locking, OpenedFile& opened) {
    // A name with a NUL byte cannot reach open() whole; a cut name would open
    // another file than the one named.
    if (name.find('\0') != std::string::npos) return {error::pathFileAccess, 0};

    // Opening never waits: without O_NONBLOCK a FIFO with no process at its
    // other end would hold open() for ever, where no signal but a deadly one
    // ends the wait. So a FIFO with no reader fails for writing (ENXIO), and
    // one with no writer opens for reading at once; its reads then wait for a
    // writer. Reads and writes then block as usual.
    const int flags =
        (direction == Direction::writing ? O_WRONLY | O_CREAT : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
    UniqueDescriptor fd(retryInterrupted([&] { return ::open(name.c_str(), flags, 0666); }));
    if (!fd) return openFileError(errno, name);

    const int statusFlags = ::fcntl(fd.get(), F_GETFL);
    if (statusFlags < 0 || ::fcntl(fd.get(), F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        return fileErrorForErrno(errno);
    }

    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return fileErrorForErrno(errno);
    // No sharing: the open fails while another program holds the file. The
    // file is opened without O_TRUNC so that a held file is never emptied.
    if ((locking == Locking::everyFile || !isStream(status.st_mode)) &&
        retryInterrupted([&] { return ::flock(fd.get(), LOCK_EX | LOCK_NB); }) != 0) {
        return {errno == EWOULDBLOCK ? error::permissionDenied : errorNumberForErrno(errno), errno};
    }
    if (S_ISDIR(status.st_mode)) return {error::permissionDenied, EISDIR};
    const DeviceKind kind = S_ISREG(status.st_mode) ? DeviceKind::disk : DeviceKind::device;
    if (direction == Direction::writing && kind == DeviceKind::disk && !emptyOnceLocked(fd.get()) &&
        retryInterrupted([&] { return ::ftruncate(fd.get(), 0); }) != 0) {
        return fileErrorForErrno(errno);
    }
    opened.kind = kind;
    opened.size = kind == DeviceKind::disk ? static_cast<std::uint64_t>(status.st_size) : 0;
    const Readers readers = direction == Direction::reading && S_ISFIFO(status.st_mode)
                                ? Readers::waitForWriter
                                : Readers::readAtOnce;
    opened.file = std::make_unique<DescriptorFile>(std::move(fd), kind, readers);
    return {};
}

// A copy of the standard stream's descriptor as a channel's file of the kind.
FileError openCopy(int stream, DeviceKind kind, OpenedFile& opened) {
    UniqueDescriptor fd(::fcntl(stream, F_DUPFD_CLOEXEC, 0));
    if (!fd) return fileErrorForErrno(errno);
    opened.kind = kind;
    opened.size = 0;
    opened.file = std::make_unique<DescriptorFile>(std::move(fd), kind);
    return {};
}

}  // namespace

FileError SystemFiles::openForReading(const std::string& name, OpenedFile& opened) {
    return openLocked(name, Direction::reading, locking_, opened);
}

FileError SystemFiles::openForWriting(const std::string& name, OpenedFile& opened) {
    return openLocked(name, Direction::writing, locking_, opened);
}

std::optional<FileIdentity> SystemFiles::identityOf(const std::string& name, OpenedFor /*use*/) {
    return identityOfName(name);
}

FileError openStandardInput(OpenedFile& opened) { return openCopy(STDIN_FILENO, DeviceKind::device, opened); }

FileError openStandardOutput(OpenedFile& opened) {
    struct stat status {};
    if (::fstat(STDOUT_FILENO, &status) != 0) return fileErrorForErrno(errno);
    return openCopy(STDOUT_FILENO, S_ISREG(status.st_mode) ? DeviceKind::disk : DeviceKind::device, opened);
}

}  // namespace kelvodrum
