#include "services/system_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "services/errno_mapping.h"
#include "services/error_numbers.h"
#include "services/retry_interrupted.h"

namespace kelvodrum {

namespace {

// A disk file is read at the channel's offset; any other device from the
// stream as it comes.
class DescriptorSource final : public BlockSource {
public:
    DescriptorSource(int fd, DeviceKind kind) : fd_(fd), kind_(kind) {}

    long readBlock(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override {
        if (kind_ == DeviceKind::disk) {
            return retryInterrupted([&] { return ::pread(fd_, buffer, size, static_cast<off_t>(offset)); });
        }
        return retryInterrupted([&] { return ::read(fd_, buffer, size); });
    }

private:
    int fd_;
    DeviceKind kind_;
};

class DescriptorSink final : public LineSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}

    long write(std::string_view bytes) override {
        return retryInterrupted([&] { return ::write(fd_, bytes.data(), bytes.size()); });
    }

private:
    int fd_;
};

enum class Direction { reading, writing };

// Opens and locks the file; gives 0 with the descriptor and device kind in
// `file`, or the error number after releasing whatever was opened.
std::uint8_t openLocked(const std::string& name, Direction direction, OpenedFile& file) {
    // A name with a NUL byte cannot reach open() whole; a cut name would open
    // another file than the one named.
    if (name.find('\0') != std::string::npos) return error::pathFileAccess;

    // Opening never waits: without O_NONBLOCK a FIFO with no process at its
    // other end would hold open() for ever. So a FIFO with no reader fails
    // for writing (ENXIO), and one with no writer opens for reading and reads
    // as empty. Reads and writes then block as usual.
    const int flags =
        (direction == Direction::writing ? O_WRONLY | O_CREAT : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
    const int fd = retryInterrupted([&] { return ::open(name.c_str(), flags, 0666); });
    if (fd < 0) return openErrorNumber(errno, name);

    const auto fail = [fd](std::uint8_t number) {
        ::close(fd);
        return number;
    };
    const int statusFlags = ::fcntl(fd, F_GETFL);
    if (statusFlags < 0 || ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        return fail(errorNumberForErrno(errno));
    }

    // No sharing: the open fails while another program holds the file. The
    // file is opened without O_TRUNC so that a held file is never emptied.
    if (retryInterrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        return fail(errno == EWOULDBLOCK ? error::permissionDenied : errorNumberForErrno(errno));
    }

    struct stat status {};
    if (::fstat(fd, &status) != 0) return fail(errorNumberForErrno(errno));
    if (S_ISDIR(status.st_mode)) return fail(error::permissionDenied);
    const DeviceKind kind = S_ISREG(status.st_mode) ? DeviceKind::disk : DeviceKind::device;
    if (direction == Direction::writing && kind == DeviceKind::disk &&
        retryInterrupted([&] { return ::ftruncate(fd, 0); }) != 0) {
        return fail(errorNumberForErrno(errno));
    }
    file.fd = fd;
    file.kind = kind;
    if (kind == DeviceKind::disk) file.size = static_cast<std::uint64_t>(status.st_size);
    return 0;
}

}  // namespace

std::uint8_t SystemFiles::openForReading(const std::string& name, OpenedFile& file) {
    const std::uint8_t failure = openLocked(name, Direction::reading, file);
    if (failure == 0) file.source = std::make_unique<DescriptorSource>(file.fd, file.kind);
    return failure;
}

std::uint8_t SystemFiles::openForWriting(const std::string& name, OpenedFile& file) {
    const std::uint8_t failure = openLocked(name, Direction::writing, file);
    if (failure == 0) file.sink = std::make_unique<DescriptorSink>(file.fd);
    return failure;
}

}  // namespace kelvodrum
