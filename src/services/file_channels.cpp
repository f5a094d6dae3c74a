/*
 * Keeps a table of numbered channels, each owning a file from a FileStore, and turns every failure
 * into an error raised on the trap. Opening checks the name and number, asks the store for the
 * file and, for input, makes the buffer and reads a disk file's first block before the channel
 * joins the front of the table. Input channels refill their buffer block by block, keeping a 0
 * after the delivered bytes. Output channels hand each piece over whole or keep the first failure
 * for good, and they count the column that tabTo works from. Writes and lookups find a channel by
 * number and type through channelOf, and closing takes a channel out of the table before releasing
 * its file.
 */
#include "services/file_channels.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include "services/error_trap.h"
#include "services/number_text.h"

namespace kelvodrum {

namespace {

// With NameLength::first255Bytes a name is cut to its first 255 bytes before
// anything else looks at it, so a longer name opens the file its first 255
// bytes name.
constexpr std::size_t screenNameLength = 255;
constexpr std::string_view lineEnd = "\r\n";
// tabTo writes its blanks in runs of at most 16, each run one write.
constexpr std::string_view blankRun = "                ";

// The most bytes one read of an input channel asks for: a block, but no more
// than a disk file held when it was opened (at least 1), so that a small file
// needs no large buffer.
std::uint32_t readSizeFor(const OpenedFile& opened) {
    // A 1000-byte disk file gives reads of 1000 bytes, and an empty one gives 1, so the buffer
    // always has room for a read as well as the 0 after it.
    if (opened.kind != DeviceKind::disk || opened.size >= channelBlockSize) return channelBlockSize;
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(opened.size, 1));
}

}  // namespace

Channel::Channel(int number, std::string name, std::unique_ptr<ChannelFile> file, DeviceKind kind)
    : number_(number), name_(std::move(name)), kind_(kind), file_(std::move(file)) {}

FileError Channel::release() {
    const int failure = file_->close();
    // close gives 0 on success; any other value is an errno, and it becomes the channel's
    // FileError.
    return failure == 0 ? FileError{} : fileErrorForErrno(failure);
}

InputChannel::InputChannel(int number, std::string name, OpenedFile opened)
    : Channel(number, std::move(name), std::move(opened.file), opened.kind),
      sizeAtOpen_(opened.kind == DeviceKind::disk ? opened.size : 0),
      readSize_(readSizeFor(opened)) {}

FileError InputChannel::start() {
    // The extra byte holds the 0 that fillBuffer puts after the delivered bytes. With nothrow, a
    // failed allocation becomes outOfMemory rather than an exception.
    buffer_.reset(new (std::nothrow) std::uint8_t[readSize_ + 1]);
    if (!buffer_) return {error::outOfMemory, 0};
    // A device channel reads nothing here, so its empty buffer still ends in the 0 that byte scans
    // stop at.
    buffer_[0] = 0;
    // A disk file has its first block read on opening; a failed read fails
    // the open.
    if (kind() == DeviceKind::disk && fillBuffer() < 0) return fileErrorForErrno(errno);
    return {};
}

long InputChannel::fillBuffer() {
    const long delivered = file().readBlock(position_, buffer_.get(), readSize_);
    // On a failed read the count is 0, so the buffer holds nothing, but the -1 still reaches the
    // caller, which then reads errno.
    fillCount_ = delivered > 0 ? static_cast<std::uint32_t>(delivered) : 0;
    buffer_[fillCount_] = 0;
    return delivered;
}

bool InputChannel::readNextBlock(ErrorTrap& trap) {
    // The consumed bytes of the old block move into position_, so bytesConsumed gives the same
    // count before and after the refill.
    position_ += next_;
    next_ = 0;
    if (fillBuffer() < 0) {
        trap.raiseError(fileErrorForErrno(errno), *this);
        return false;
    }
    return fillCount_ > 0;
}

void InputChannel::resumeAt(std::uint64_t offset) {
    position_ = offset;
    next_ = 0;
    // With next_ equal to fillCount_, the next peekByte reads the block at offset.
    fillCount_ = 0;
    buffer_[0] = 0;
}

OutputChannel::OutputChannel(int number, std::string name, OpenedFile opened)
    : Channel(number, std::move(name), std::move(opened.file), opened.kind) {}

FileError OutputChannel::write(std::string_view bytes) {
    // The failure is kept for good: every later write gives it again without touching the file.
    if (failure_) return failure_;
    for (std::string_view rest = bytes; !rest.empty();) {
        const long taken = file().write(rest);
        if (taken < 0) failure_ = fileErrorForErrno(errno);
        // A file that takes nothing and reports no error takes no more.
        if (taken == 0) failure_ = {kind() == DeviceKind::disk ? error::diskFull : error::deviceIo, 0};
        if (failure_) return failure_;
        // If 10 bytes are given and the first write takes 4, the next pass hands over the last 6.
        rest.remove_prefix(static_cast<std::size_t>(taken));
    }
    // Any line end inside the bytes is counted too; writeLines sets the column to 0 afterwards.
    column_ += static_cast<std::uint32_t>(bytes.size());
    if (kind() == DeviceKind::disk) position_ += bytes.size();
    return {};
}

FileError OutputChannel::writeLineEnd() { return writeLines(lineEnd); }

FileError OutputChannel::writeLines(std::string_view lines) {
    const FileError failure = write(lines);
    // After a failed write the column stays as it was, because the failed bytes were never
    // counted.
    if (!failure) column_ = 0;
    return failure;
}

FileChannels::FileChannels(ErrorTrap& trap, FileStore& files, NameLength nameLength)
    : files_(files), nameLength_(nameLength), trap_(trap) {}

// Each channel's file releases itself as the table goes.
FileChannels::~FileChannels() = default;

bool FileChannels::failed(const FileError& failure, int number, std::string_view name) {
    if (failure) trap_.raiseError(failure, number, name);
    return static_cast<bool>(failure);
}

bool FileChannels::mayOpen(int number, std::string_view name) {
    std::uint8_t failure = 0;
    // A name holding * or ? is refused as a bad file name before the number is checked.
    if (name.empty() || name.find_first_of("*?") != std::string_view::npos) {
        failure = error::badFileName;
    } else if (number < 0) {
        failure = error::badChannelNumber;
    } else if (positionOf(number) != open_.end()) {
        failure = error::channelAlreadyOpen;
    }
    return !failed(FileError{failure, 0}, number, name);
}

std::string_view FileChannels::nameToOpen(std::string_view name) const {
    // A 300-byte name opens its first 255 bytes. Both mayOpen and the channel see the cut name.
    return nameLength_ == NameLength::first255Bytes ? name.substr(0, screenNameLength) : name;
}

void FileChannels::openOutput(int number, std::string_view name) {
    name = nameToOpen(name);
    if (!mayOpen(number, name)) return;
    OpenedFile opened;
    if (failed(files_.openForWriting(std::string(name), opened), number, name)) return;
    // The new channel goes to the front, so closeAll releases the most recently opened channel
    // first.
    open_.insert(open_.begin(),
                 std::make_unique<OutputChannel>(number, std::string(name), std::move(opened)));
}

void FileChannels::openInput(int number, std::string_view name) {
    name = nameToOpen(name);
    if (!mayOpen(number, name)) return;
    OpenedFile opened;
    if (failed(files_.openForReading(std::string(name), opened), number, name)) return;
    auto channel = std::make_unique<InputChannel>(number, std::string(name), std::move(opened));
    // A channel that cannot start releases its file as it goes.
    if (failed(channel->start(), *channel)) return;
    open_.insert(open_.begin(), std::move(channel));
}

bool FileChannels::writingReplaces(std::string_view writtenName, std::string_view readName) {
    const std::optional<FileIdentity> read =
        files_.identityOf(std::string(nameToOpen(readName)), OpenedFor::reading);
    // The read side is looked up first, and holdsData rules out a pipe or terminal, which never
    // counts as replaced.
    return read && read->holdsData() &&
           read == files_.identityOf(std::string(nameToOpen(writtenName)), OpenedFor::writing);
}

void FileChannels::writeText(int number, std::string_view text) {
    if (OutputChannel* channel = channelOf<OutputChannel>(number)) failed(channel->write(text), *channel);
}

void FileChannels::writeNumber(int number, std::int32_t value) { writeText(number, numberText(value)); }

void FileChannels::writeLineEnd(int number) {
    if (OutputChannel* channel = channelOf<OutputChannel>(number)) failed(channel->writeLineEnd(), *channel);
}

void FileChannels::tabTo(int number, int column) {
    OutputChannel* channel = channelOf<OutputChannel>(number);
    if (channel == nullptr) return;
    // Columns count from 1. tabTo(n, 10) on column 3 aims at 9 and writes 6 blanks, and a column
    // of 0 or less does nothing. The cast comes before the subtraction so that the smallest int
    // cannot overflow.
    const std::int64_t target = static_cast<std::int64_t>(column) - 1;
    if (target < 0) return;
    // When the target lies left of the current column, the line is ended first. At column 12,
    // tabTo(n, 5) writes a line end and then 4 blanks.
    if (target < channel->column() && failed(channel->writeLineEnd(), *channel)) return;
    std::int64_t blanks = target - channel->column();
    while (blanks > 0) {
        // 40 blanks are written as 16, 16 and 8.
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(blanks, blankRun.size()));
        if (failed(channel->write(blankRun.substr(0, count)), *channel)) return;
        blanks -= static_cast<std::int64_t>(count);
    }
}

void FileChannels::closeChannel(int number) {
    const auto found = positionOf(number);
    if (found == open_.end()) return;
    // The channel is moved out before erase so it outlives its slot, and it is gone from the table
    // even when its release fails.
    const std::unique_ptr<Channel> channel =
        std::move(open_[static_cast<std::size_t>(found - open_.begin())]);
    open_.erase(found);
    failed(channel->release(), *channel);
}

void FileChannels::closeAll() {
    // Every channel is released, but only the first failure is raised, with that channel's number
    // and name.
    FileError firstFailure;
    int failedNumber = 0;
    std::string failedName;
    while (!open_.empty()) {
        const std::unique_ptr<Channel> channel = std::move(open_.front());
        open_.erase(open_.begin());
        const FileError failure = channel->release();
        if (failure && !firstFailure) {
            firstFailure = failure;
            failedNumber = channel->number();
            failedName = channel->name();
        }
    }
    failed(firstFailure, failedNumber, failedName);
}

InputChannel* FileChannels::inputChannel(int number) { return channelOf<InputChannel>(number); }

OutputChannel* FileChannels::outputChannel(int number) { return channelOf<OutputChannel>(number); }

FileChannels::ChannelList::const_iterator FileChannels::positionOf(int number) const {
    return std::find_if(open_.begin(), open_.end(),
                        [number](const auto& channel) { return channel->number() == number; });
}

const Channel* FileChannels::find(int number) const {
    const auto found = positionOf(number);
    return found == open_.end() ? nullptr : found->get();
}

template <typename Type>
Type* FileChannels::channelOf(int number) {
    const auto found = positionOf(number);
    if (found == open_.end()) {
        // A channel that is not open has no name to report.
        trap_.raiseError(FileError{error::badChannelNumber, 0}, number, {});
        return nullptr;
    }
    auto* channel = dynamic_cast<Type*>(found->get());
    // The wrong direction raises badFileMode on the channel that was found.
    if (channel == nullptr) trap_.raiseError(error::badFileMode, **found);
    return channel;
}

}  // namespace kelvodrum
