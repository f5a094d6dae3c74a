#include "services/file_channels.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "services/errno_mapping.h"
#include "services/error_trap.h"
#include "services/number_text.h"

namespace kelvodrum {

namespace {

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
ssize_t readBlock(FileChannel& channel) {
    if (channel.kind == DeviceKind::disk) {
        return retryInterrupted([&] {
            return ::pread(channel.fd, channel.buffer.data(), channel.buffer.size(),
                           static_cast<off_t>(channel.position));
        });
    }
    return retryInterrupted([&] { return ::read(channel.fd, channel.buffer.data(), channel.buffer.size()); });
}

// Hands the bytes to the system in one write call. Gives the byte count
// taken, or -1 with errno set.
ssize_t writeOnce(int fd, std::string_view bytes) {
    return retryInterrupted([&] { return ::write(fd, bytes.data(), bytes.size()); });
}

constexpr std::size_t maxNameLength = 255;
constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view blankRun = "                ";  // tabTo writes at most 16 blanks at a time

// Opens the channel's file and prepares it for its mode: an output disk file
// is emptied, an input disk file has its first block read. Gives 0, or the
// error number after releasing whatever was opened.
std::uint8_t openFile(FileChannel& channel) {
    // A name with a NUL byte cannot reach open() whole; a cut name would open
    // another file than the one named.
    if (channel.name.find('\0') != std::string::npos) return error::pathFileAccess;

    const int flags =
        channel.mode == ChannelMode::output ? O_WRONLY | O_CREAT | O_CLOEXEC : O_RDONLY | O_CLOEXEC;
    const int fd = retryInterrupted([&] { return ::open(channel.name.c_str(), flags, 0666); });
    if (fd < 0) return openErrorNumber(errno, channel.name);

    const auto fail = [fd](std::uint8_t number) {
        ::close(fd);
        return number;
    };

    // No sharing: the open fails while another program holds the file. The
    // file is opened without O_TRUNC so that a held file is never emptied.
    if (retryInterrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        return fail(errno == EWOULDBLOCK ? error::permissionDenied : errorNumberForErrno(errno));
    }

    struct stat status {};
    if (::fstat(fd, &status) != 0) return fail(errorNumberForErrno(errno));
    if (S_ISDIR(status.st_mode)) return fail(error::permissionDenied);
    channel.fd = fd;
    channel.kind = S_ISREG(status.st_mode) ? DeviceKind::disk : DeviceKind::device;

    if (channel.kind == DeviceKind::disk) {
        if (channel.mode == ChannelMode::output) {
            if (retryInterrupted([&] { return ::ftruncate(fd, 0); }) != 0)
                return fail(errorNumberForErrno(errno));
        } else {
            const ssize_t delivered = readBlock(channel);
            if (delivered < 0) return fail(errorNumberForErrno(errno));
            channel.fillCount = static_cast<std::uint32_t>(delivered);
        }
    }
    return 0;
}

// Releases the file; gives 0 or the error number. Linux releases the
// descriptor even when close() is interrupted, so that is no failure.
std::uint8_t releaseFile(int fd) {
    if (::close(fd) == 0 || errno == EINTR) return 0;
    return errorNumberForErrno(errno);
}

}  // namespace

bool FileChannel::readNextBlock(ErrorTrap& trap) {
    position += column;
    column = 0;
    const ssize_t delivered = readBlock(*this);
    if (delivered < 0) {
        fillCount = 0;
        trap.raiseError(errorNumberForErrno(errno));
        return false;
    }
    fillCount = static_cast<std::uint32_t>(delivered);
    return fillCount > 0;
}

FileChannels::FileChannels(ErrorTrap& trap) : trap_(trap) {}

FileChannels::~FileChannels() {
    for (const auto& channel : open_) ::close(channel->fd);
}

void FileChannels::openOutput(int number, std::string_view name) { open(number, name, ChannelMode::output); }

void FileChannels::openInput(int number, std::string_view name) { open(number, name, ChannelMode::input); }

void FileChannels::open(int number, std::string_view name, ChannelMode mode) {
    name = name.substr(0, maxNameLength);
    if (name.empty() || name.find_first_of("*?") != std::string_view::npos) {
        trap_.raiseError(error::badFileName);
        return;
    }
    if (number < 0) {
        trap_.raiseError(error::badChannelNumber);
        return;
    }
    if (positionOf(number) != open_.end()) {
        trap_.raiseError(error::channelAlreadyOpen);
        return;
    }

    auto channel = std::make_unique<FileChannel>();
    channel->number = number;
    channel->mode = mode;
    channel->name = std::string(name);
    if (const std::uint8_t failure = openFile(*channel); failure != 0) {
        trap_.raiseError(failure);
        return;
    }
    open_.insert(open_.begin(), std::move(channel));
}

void FileChannels::writeText(int number, std::string_view text) {
    if (FileChannel* channel = channelIn(ChannelMode::output, number)) writeBytes(*channel, text);
}

void FileChannels::writeNumber(int number, std::int32_t value) { writeText(number, numberText(value)); }

void FileChannels::writeLineEnd(int number) {
    if (FileChannel* channel = channelIn(ChannelMode::output, number)) writeLineEndOn(*channel);
}

void FileChannels::tabTo(int number, int column) {
    FileChannel* channel = channelIn(ChannelMode::output, number);
    if (channel == nullptr) return;
    const std::int64_t target = static_cast<std::int64_t>(column) - 1;
    if (target < 0) return;
    if (target < channel->column && !writeLineEndOn(*channel)) return;
    std::int64_t blanks = target - channel->column;
    while (blanks > 0) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(blanks, blankRun.size()));
        if (!writeBytes(*channel, blankRun.substr(0, count))) return;
        blanks -= static_cast<std::int64_t>(count);
    }
}

void FileChannels::closeChannel(int number) {
    const auto found = positionOf(number);
    if (found == open_.end()) return;
    const int fd = (*found)->fd;
    open_.erase(found);
    if (const std::uint8_t failure = releaseFile(fd); failure != 0) trap_.raiseError(failure);
}

void FileChannels::closeAll() {
    std::uint8_t firstFailure = 0;
    while (!open_.empty()) {
        const int fd = open_.front()->fd;
        open_.erase(open_.begin());
        const std::uint8_t failure = releaseFile(fd);
        if (firstFailure == 0) firstFailure = failure;
    }
    if (firstFailure != 0) trap_.raiseError(firstFailure);
}

FileChannel* FileChannels::inputChannel(int number) { return channelIn(ChannelMode::input, number); }

FileChannels::ChannelList::const_iterator FileChannels::positionOf(int number) const {
    return std::find_if(open_.begin(), open_.end(),
                        [number](const auto& channel) { return channel->number == number; });
}

const FileChannel* FileChannels::find(int number) const {
    const auto found = positionOf(number);
    return found == open_.end() ? nullptr : found->get();
}

FileChannel* FileChannels::channelIn(ChannelMode mode, int number) {
    const auto found = positionOf(number);
    if (found == open_.end()) {
        trap_.raiseError(error::badChannelNumber);
        return nullptr;
    }
    if ((*found)->mode != mode) {
        trap_.raiseError(error::badFileMode);
        return nullptr;
    }
    return found->get();
}

bool FileChannels::writeBytes(FileChannel& channel, std::string_view bytes) {
    if (bytes.empty()) return true;
    const ssize_t taken = writeOnce(channel.fd, bytes);
    if (taken < 0) {
        trap_.raiseError(errorNumberForErrno(errno));
        return false;
    }
    if (static_cast<std::size_t>(taken) < bytes.size()) {
        trap_.raiseError(channel.kind == DeviceKind::disk ? error::diskFull : error::deviceIo);
        return false;
    }
    channel.column += static_cast<std::uint32_t>(bytes.size());
    if (channel.kind == DeviceKind::disk) channel.position += bytes.size();
    return true;
}

bool FileChannels::writeLineEndOn(FileChannel& channel) {
    if (!writeBytes(channel, lineEnd)) return false;
    channel.column = 0;
    return true;
}

}  // namespace kelvodrum
