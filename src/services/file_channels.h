#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/error_numbers.h"
#include "services/file_identity.h"

namespace kelvodrum {

class ErrorTrap;

// Input channels read their files in blocks of this many bytes. Each block is
// one read call, so a large block costs far less per byte than a small one:
// blocks of 64 KB to 512 KB read a large file alike, and 1 MB was slower again.
inline constexpr std::size_t channelBlockSize = 262144;

// A disk file can be read at any offset and its size is known; any other
// device (a pipe, a terminal, a character device) is a stream.
enum class DeviceKind { disk, device };

// A file a channel holds open. Only the calls of its direction are made: a file
// opened for reading is read, one opened for writing is written. It owns what
// the system holds for it and releases that when destroyed, if close() has not.
class ChannelFile {
public:
    virtual ~ChannelFile() = default;
    // Up to `size` bytes into `buffer`, from `offset` on (a stream reads on
    // from where it is): the byte count, 0 at the end, or -1 with errno set.
    virtual long readBlock(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) = 0;
    // Hands the bytes over in one call: the count taken, which may be fewer
    // than given (a signal, a pipe, a limit reached), or -1 with errno set.
    virtual long write(std::string_view bytes) = 0;
    // Releases the file: 0, or the errno of a failed release (the file is
    // released all the same).
    virtual int close() = 0;
    // The system's descriptor behind the file, or -1 when there is none.
    virtual int descriptor() const = 0;
};

// What opening a file by name gives a channel.
struct OpenedFile {
    std::unique_ptr<ChannelFile> file;
    DeviceKind kind = DeviceKind::disk;
    // A disk file's size when it was opened; 0 for a device.
    std::uint64_t size = 0;
};

// Which way a name is opened.
enum class OpenedFor { reading, writing };

// Where channels open files by name: the system's files, or files in memory
// in tests.
class FileStore {
public:
    virtual ~FileStore() = default;
    // Opens the file for reading, or for writing from its start on. Gives no
    // error with `opened` set, or the error with nothing held.
    virtual FileError openForReading(const std::string& name, OpenedFile& opened) = 0;
    virtual FileError openForWriting(const std::string& name, OpenedFile& opened) = 0;
    // The file the name reaches when opened that way, as this store opens
    // names; nothing when there is no such file yet, or when the store cannot
    // tell (a store that does not override this).
    virtual std::optional<FileIdentity> identityOf(const std::string& /*name*/, OpenedFor /*use*/) {
        return std::nullopt;
    }
};

// What every open channel has: its number, the name it was opened by and the
// file behind it.
class Channel {
public:
    Channel(int number, std::string name, std::unique_ptr<ChannelFile> file, DeviceKind kind);
    virtual ~Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    int number() const { return number_; }
    const std::string& name() const { return name_; }
    DeviceKind kind() const { return kind_; }
    // The system's descriptor, or -1 when there is none.
    int descriptor() const { return file_->descriptor(); }
    // Releases the file: no error, or the error of a failed release.
    FileError release();

protected:
    ChannelFile& file() { return *file_; }

private:
    int number_;
    std::string name_;
    DeviceKind kind_;
    std::unique_ptr<ChannelFile> file_;
};

// A channel opened for reading: the file is read one block at a time into a
// buffer, and the reader takes its bytes from there.
class InputChannel final : public Channel {
public:
    InputChannel(int number, std::string name, OpenedFile opened);

    // Makes the buffer and, for a disk file, reads the first block: no error,
    // or the error (out of memory, or the failed read's with its errno).
    FileError start();

    // The next unread byte, or -1 when no byte is left. Reads the next block
    // when the buffer is used up; a failed read raises its error on the trap
    // and counts as the end.
    int peekByte(ErrorTrap& trap) {
        if (next_ < fillCount_) return buffer_[next_];
        return readNextBlock(trap) ? buffer_[next_] : -1;
    }
    // Consumes the byte that peekByte just gave.
    void skipByte() { ++next_; }
    // The unread bytes of the buffer, up to its end. *bufferEnd() is a 0 that
    // is no part of the file, so a scan for bytes of one kind stops there at
    // the end of the block without counting.
    const std::uint8_t* unreadBytes() const { return buffer_.get() + next_; }
    const std::uint8_t* bufferEnd() const { return buffer_.get() + fillCount_; }
    // Whether no byte of the buffer has been consumed: the byte before the
    // unread ones is then not at hand.
    bool atBufferStart() const { return next_ == 0; }
    // Consumes the bytes before `end`, an address from unreadBytes() to
    // bufferEnd().
    void consumeUpTo(const std::uint8_t* end) { next_ = static_cast<std::uint32_t>(end - buffer_.get()); }

    // How many bytes of the file have been consumed.
    std::uint64_t bytesConsumed() const { return position_ + next_; }
    // A disk file's size when it was opened; 0 for a device.
    std::uint64_t sizeAtOpen() const { return sizeAtOpen_; }

    // Reads up to `size` bytes of a disk file from `offset` on into `buffer`,
    // leaving the channel's read position and buffer alone: the byte count, 0
    // at the end, or -1 with errno set. Several threads may read at once.
    long readAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) {
        return file().readBlock(offset, buffer, size);
    }
    // Goes on reading a disk file at `offset`, every byte before it counted as
    // consumed; the next look reads the block there.
    void resumeAt(std::uint64_t offset);

private:
    // Reads the block at the read position into the buffer and puts the 0
    // after it: the byte count, or -1 with errno set and nothing held.
    long fillBuffer();
    bool readNextBlock(ErrorTrap& trap);

    std::uint64_t sizeAtOpen_;
    // File offset of the buffer's first byte.
    std::uint64_t position_ = 0;
    // The next unread buffer index, and how many bytes the buffer holds.
    std::uint32_t next_ = 0;
    std::uint32_t fillCount_ = 0;
    // The most bytes one read asks for: a block, but no more than a disk file
    // held when it was opened (at least 1), so that a small file needs no
    // large buffer. A file that grows later is still read whole, in smaller
    // reads.
    std::uint32_t readSize_;
    // readSize_ bytes and the 0 after the bytes delivered; made by start()
    // without clearing its bytes.
    std::unique_ptr<std::uint8_t[]> buffer_;
};

// A channel opened for writing: text and line ends go to the file as they
// come, each in a write of its own. Once a write has failed, the channel
// writes nothing more, so that the file is always the start of what it was
// to hold: a write that failed once and would take the next bytes (a one-off
// I/O error, space freed meanwhile) would leave them after a gap.
class OutputChannel final : public Channel {
public:
    OutputChannel(int number, std::string name, OpenedFile opened);

    // Hands the bytes to the file, continuing a write that took only part of
    // them with the rest until all are taken: no error with the bytes counted
    // in the column and position, or the error of the write that failed (the
    // bytes taken before it stay in the file, uncounted). After a failed
    // write, gives that write's error again and touches the file no more.
    FileError write(std::string_view bytes);
    // CR LF, which starts the column again.
    FileError writeLineEnd();
    // Whole lines, ending in a line end, in one write; the column starts
    // again after them.
    FileError writeLines(std::string_view lines);

    // Bytes since the last line end.
    std::uint32_t column() const { return column_; }
    // Bytes written to a disk file.
    std::uint64_t position() const { return position_; }

private:
    std::uint64_t position_ = 0;
    std::uint32_t column_ = 0;
    // The error of the write that failed; no error while none has.
    FileError failure_;
};

// How much of a name a channel opens. A name typed on a screen has always
// meant its first 255 bytes, and the channel keeps the cut name; the command
// line opens a name whole, as the tools beside it do, and a name the system
// cannot take is the system's error.
enum class NameLength { first255Bytes, whole };

// The table of open channels. Every failing operation raises its error number
// on the trap and returns normally.
class FileChannels {
public:
    // Channels on the files of the given store, which must outlive them.
    FileChannels(ErrorTrap& trap, FileStore& files, NameLength nameLength = NameLength::first255Bytes);
    ~FileChannels();
    FileChannels(const FileChannels&) = delete;
    FileChannels& operator=(const FileChannels&) = delete;

    void openOutput(int number, std::string_view name);
    void openInput(int number, std::string_view name);
    // Whether writing the first name would replace the file the second is
    // read from: the same file, through whatever names, hard or symbolic
    // links, when it holds data. A pipe or a terminal that both passes bytes
    // in and takes them replaces nothing.
    bool writingReplaces(std::string_view writtenName, std::string_view readName);
    void writeText(int number, std::string_view text);
    void writeNumber(int number, std::int32_t value);
    void writeLineEnd(int number);
    void tabTo(int number, int column);
    void closeChannel(int number);
    void closeAll();

    // The open input channel with that number, for byte reading; raises 52
    // (not open) or 54 (an output channel) and gives nullptr otherwise.
    InputChannel* inputChannel(int number);
    // The open output channel with that number, for a writer that writes on
    // it again and again without looking it up each time; raises 52 (not
    // open) or 54 (an input channel) and gives nullptr otherwise.
    OutputChannel* outputChannel(int number);
    // writeText and writeLineEnd on an output channel looked up before.
    void writeText(OutputChannel& channel, std::string_view text) { failed(channel.write(text), channel); }
    void writeLineEnd(OutputChannel& channel) { failed(channel.writeLineEnd(), channel); }
    // Whole lines, ending in a line end, in one write on an output channel
    // looked up before.
    void writeLines(OutputChannel& channel, std::string_view lines) {
        failed(channel.writeLines(lines), channel);
    }
    // The open channel with that number, or nullptr.
    const Channel* find(int number) const;
    const InputChannel* findInput(int number) const {
        return dynamic_cast<const InputChannel*>(find(number));
    }
    bool empty() const { return open_.empty(); }

    ErrorTrap& trap() { return trap_; }

private:
    using ChannelList = std::vector<std::unique_ptr<Channel>>;

    // The checks every open makes before the file is touched; false when one
    // failed and raised its error.
    bool mayOpen(int number, std::string_view name);
    std::string_view nameToOpen(std::string_view name) const;
    ChannelList::const_iterator positionOf(int number) const;
    // The open channel with that number of that type; raises 52 (not open) or
    // 54 (the other type) and gives nullptr otherwise.
    template <typename Type>
    Type* channelOf(int number);
    // Raises an error, if there is one, as the named file's on that channel;
    // gives whether there was.
    bool failed(const FileError& failure, int number, std::string_view name);
    bool failed(const FileError& failure, const Channel& channel) {
        return failed(failure, channel.number(), channel.name());
    }

    FileStore& files_;
    NameLength nameLength_ = NameLength::first255Bytes;
    ErrorTrap& trap_;
    // Most recently opened first.
    ChannelList open_;
};

}  // namespace kelvodrum
