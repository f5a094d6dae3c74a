#include "services/file_channels.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "services/errno_mapping.h"
#include "services/error_trap.h"
#include "services/number_text.h"
#include "services/system_files.h"

namespace kelvodrum {

namespace {

constexpr std::size_t maxNameLength = 255;
constexpr std::string_view lineEnd = "\r\n";
constexpr std::string_view blankRun = "                ";  // tabTo writes at most 16 blanks at a time

// Releases the descriptor, if any; gives 0 or the error number. Linux
// releases the descriptor even when close() is interrupted, so that is no
// failure.
std::uint8_t releaseFile(int fd) {
    if (fd < 0 || ::close(fd) == 0 || errno == EINTR) return 0;
    return errorNumberForErrno(errno);
}

}  // namespace

long InputChannel::fillBuffer() {
    const long delivered = source->readBlock(position, buffer.get(), readSize);
    fillCount = delivered > 0 ? static_cast<std::uint32_t>(delivered) : 0;
    buffer[fillCount] = 0;
    return delivered;
}

bool InputChannel::readNextBlock(ErrorTrap& trap) {
    position += next;
    next = 0;
    if (fillBuffer() < 0) {
        trap.raiseError(errorNumberForErrno(errno));
        return false;
    }
    return fillCount > 0;
}

FileChannels::FileChannels(ErrorTrap& trap)
    : ownFiles_(std::make_unique<SystemFiles>()), files_(*ownFiles_), trap_(trap) {}

FileChannels::FileChannels(ErrorTrap& trap, FileStore& files) : files_(files), trap_(trap) {}

FileChannels::~FileChannels() {
    for (const auto& channel : open_) releaseFile(channel->fd);
}

bool FileChannels::mayOpen(int number, std::string_view name) {
    if (name.empty() || name.find_first_of("*?") != std::string_view::npos) {
        trap_.raiseError(error::badFileName);
        return false;
    }
    if (number < 0) {
        trap_.raiseError(error::badChannelNumber);
        return false;
    }
    if (positionOf(number) != open_.end()) {
        trap_.raiseError(error::channelAlreadyOpen);
        return false;
    }
    return true;
}

void FileChannels::openOutput(int number, std::string_view name) {
    name = name.substr(0, maxNameLength);
    if (!mayOpen(number, name)) return;
    auto channel = std::make_unique<OutputChannel>();
    channel->number = number;
    channel->name = std::string(name);
    OpenedFile file;
    if (const std::uint8_t failure = files_.openForWriting(channel->name, file); failure != 0) {
        trap_.raiseError(failure);
        return;
    }
    channel->fd = file.fd;
    channel->kind = file.kind;
    channel->sink = std::move(file.sink);
    open_.insert(open_.begin(), std::move(channel));
}

void FileChannels::openInput(int number, std::string_view name) {
    name = name.substr(0, maxNameLength);
    if (!mayOpen(number, name)) return;
    auto channel = std::make_unique<InputChannel>();
    channel->number = number;
    channel->name = std::string(name);
    OpenedFile file;
    if (const std::uint8_t failure = files_.openForReading(channel->name, file); failure != 0) {
        trap_.raiseError(failure);
        return;
    }
    channel->fd = file.fd;
    channel->kind = file.kind;
    channel->source = std::move(file.source);
    if (channel->kind == DeviceKind::disk) channel->sizeAtOpen = file.size;
    const bool smallFile = channel->kind == DeviceKind::disk && file.size < channelBlockSize;
    channel->readSize =
        static_cast<std::uint32_t>(smallFile ? std::max<std::uint64_t>(file.size, 1) : channelBlockSize);
    channel->buffer.reset(new (std::nothrow) std::uint8_t[channel->readSize + 1]);
    if (!channel->buffer) {
        releaseFile(channel->fd);
        trap_.raiseError(error::outOfMemory);
        return;
    }
    channel->buffer[0] = 0;
    // A disk file has its first block read on opening; a failed read fails
    // the open.
    if (channel->kind == DeviceKind::disk && channel->fillBuffer() < 0) {
        const std::uint8_t failure = errorNumberForErrno(errno);
        releaseFile(channel->fd);
        trap_.raiseError(failure);
        return;
    }
    open_.insert(open_.begin(), std::move(channel));
}

void FileChannels::writeText(int number, std::string_view text) {
    if (OutputChannel* channel = channelOf<OutputChannel>(number)) writeBytes(*channel, text);
}

void FileChannels::writeNumber(int number, std::int32_t value) { writeText(number, numberText(value)); }

void FileChannels::writeLineEnd(int number) {
    if (OutputChannel* channel = channelOf<OutputChannel>(number)) writeLineEndOn(*channel);
}

void FileChannels::tabTo(int number, int column) {
    OutputChannel* channel = channelOf<OutputChannel>(number);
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

InputChannel* FileChannels::inputChannel(int number) { return channelOf<InputChannel>(number); }

FileChannels::ChannelList::const_iterator FileChannels::positionOf(int number) const {
    return std::find_if(open_.begin(), open_.end(),
                        [number](const auto& channel) { return channel->number == number; });
}

const Channel* FileChannels::find(int number) const {
    const auto found = positionOf(number);
    return found == open_.end() ? nullptr : found->get();
}

template <typename Type>
Type* FileChannels::channelOf(int number) {
    const auto found = positionOf(number);
    if (found == open_.end()) {
        trap_.raiseError(error::badChannelNumber);
        return nullptr;
    }
    auto* channel = dynamic_cast<Type*>(found->get());
    if (channel == nullptr) trap_.raiseError(error::badFileMode);
    return channel;
}

bool FileChannels::writeBytes(OutputChannel& channel, std::string_view bytes) {
    if (bytes.empty()) return true;
    const long taken = channel.sink->write(bytes);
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

bool FileChannels::writeLineEndOn(OutputChannel& channel) {
    if (!writeBytes(channel, lineEnd)) return false;
    channel.column = 0;
    return true;
}

}  // namespace kelvodrum
