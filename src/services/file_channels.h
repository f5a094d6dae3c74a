#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/channel_files.h"
#include "services/error_numbers.h"

namespace kelvodrum {

class ErrorTrap;

// What every open channel has: its number, the name it was opened by and the
// file behind it.
class Channel {
public:
    virtual ~Channel() = default;

    int number = 0;
    std::string name;
    // The descriptor to release on closing; -1 when the system holds nothing.
    int fd = -1;
    DeviceKind kind = DeviceKind::disk;
};

// A channel opened for reading: the file is read one block at a time.
class InputChannel final : public Channel {
public:
    std::unique_ptr<BlockSource> source;
    // File offset of the buffer's first byte.
    std::uint64_t position = 0;
    // A disk file's size when it was opened; 0 for a device.
    std::uint64_t sizeAtOpen = 0;
    // The next unread buffer index, and how many bytes the buffer holds.
    std::uint32_t next = 0;
    std::uint32_t fillCount = 0;
    // The most bytes one read asks for: a block, but no more than a disk file
    // held when it was opened (at least 1), so that a small file needs no
    // large buffer. A file that grows later is still read whole, in smaller
    // reads.
    std::uint32_t readSize = 0;
    // readSize bytes, and after the bytes delivered a 0 that is no part of the
    // file, so that a scan for bytes of one kind stops there at the end of the
    // block without counting. Made on opening, without clearing its bytes.
    std::unique_ptr<std::uint8_t[]> buffer;

    // The next unread byte, or -1 when no byte is left. Reads the next block
    // when the buffer is used up; a failed read raises its error on the trap
    // and counts as the end.
    int peekByte(ErrorTrap& trap) {
        if (next < fillCount) return buffer[next];
        return readNextBlock(trap) ? buffer[next] : -1;
    }
    // Consumes the byte that peekByte just gave.
    void skipByte() { ++next; }
    // The unread bytes of the buffer, up to its end; *bufferEnd() is 0.
    const std::uint8_t* unreadBytes() const { return buffer.get() + next; }
    const std::uint8_t* bufferEnd() const { return buffer.get() + fillCount; }
    // Consumes the bytes before `end`, an address from unreadBytes() to
    // bufferEnd().
    void consumeUpTo(const std::uint8_t* end) { next = static_cast<std::uint32_t>(end - buffer.get()); }
    // Reads the block at `position` into the buffer and puts the 0 after it:
    // the byte count, or -1 with errno set and nothing held.
    long fillBuffer();

    bool readNextBlock(ErrorTrap& trap);
};

// A channel opened for writing: text and line ends go to the file as they come.
class OutputChannel final : public Channel {
public:
    std::unique_ptr<LineSink> sink;
    // Bytes written to a disk file.
    std::uint64_t position = 0;
    // Bytes since the last line end.
    std::uint32_t column = 0;
};

// The table of open channels. Every failing operation raises its error number
// on the trap and returns normally.
class FileChannels {
public:
    // Channels on the system's files.
    explicit FileChannels(ErrorTrap& trap);
    // Channels on the files of the given store, which must outlive them.
    FileChannels(ErrorTrap& trap, FileStore& files);
    ~FileChannels();
    FileChannels(const FileChannels&) = delete;
    FileChannels& operator=(const FileChannels&) = delete;

    void openOutput(int number, std::string_view name);
    void openInput(int number, std::string_view name);
    void writeText(int number, std::string_view text);
    void writeNumber(int number, std::int32_t value);
    void writeLineEnd(int number);
    void tabTo(int number, int column);
    void closeChannel(int number);
    void closeAll();

    // The open input channel with that number, for byte reading; raises 52
    // (not open) or 54 (an output channel) and gives nullptr otherwise.
    InputChannel* inputChannel(int number);
    // The open channel with that number, or nullptr.
    const Channel* find(int number) const;
    const InputChannel* findInput(int number) const {
        return dynamic_cast<const InputChannel*>(find(number));
    }
    const OutputChannel* findOutput(int number) const {
        return dynamic_cast<const OutputChannel*>(find(number));
    }
    bool empty() const { return open_.empty(); }

    ErrorTrap& trap() { return trap_; }

private:
    using ChannelList = std::vector<std::unique_ptr<Channel>>;

    // The checks every open makes before the file is touched; false when one
    // failed and raised its error.
    bool mayOpen(int number, std::string_view name);
    ChannelList::const_iterator positionOf(int number) const;
    // The open channel with that number of that type; raises 52 (not open) or
    // 54 (the other type) and gives nullptr otherwise.
    template <typename Type>
    Type* channelOf(int number);
    // One write; on success the bytes count in the column and position.
    bool writeBytes(OutputChannel& channel, std::string_view bytes);
    bool writeLineEndOn(OutputChannel& channel);

    std::unique_ptr<FileStore> ownFiles_;
    FileStore& files_;
    ErrorTrap& trap_;
    // Most recently opened first.
    ChannelList open_;
};

}  // namespace kelvodrum
