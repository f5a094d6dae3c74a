#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "services/error_numbers.h"

namespace kelvodrum {

class ErrorTrap;

enum class ChannelMode { input, output };
enum class DeviceKind { disk, device };

// One open file bound to a channel number, in one direction.
class FileChannel {
public:
    static constexpr std::size_t blockSize = 128;

    int number = 0;
    int fd = -1;
    DeviceKind kind = DeviceKind::disk;
    ChannelMode mode = ChannelMode::output;
    std::string name;
    // Input: file offset of the buffer's first byte. Output: bytes written.
    std::uint64_t position = 0;
    // Output: bytes since the last line end. Input: next unread buffer index.
    std::uint32_t column = 0;
    std::uint32_t fillCount = 0;
    std::array<std::uint8_t, blockSize> buffer{};

    // Input: the next unread byte, or -1 when no byte is left. Reads the next
    // block when the buffer is used up; a failed read raises its error on the
    // trap and counts as the end.
    int peekByte(ErrorTrap& trap) {
        if (column < fillCount) return buffer[column];
        return readNextBlock(trap) ? buffer[column] : -1;
    }
    // Input: consumes the byte that peekByte just gave.
    void skipByte() { ++column; }

    bool readNextBlock(ErrorTrap& trap);
};

// The table of open channels. Every failing operation raises its error number
// on the trap and returns normally.
class FileChannels {
public:
    explicit FileChannels(ErrorTrap& trap);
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
    FileChannel* inputChannel(int number);
    // The open channel with that number, or nullptr.
    const FileChannel* find(int number) const;
    bool empty() const { return open_.empty(); }

    ErrorTrap& trap() { return trap_; }

private:
    using ChannelList = std::vector<std::unique_ptr<FileChannel>>;

    void open(int number, std::string_view name, ChannelMode mode);
    ChannelList::const_iterator positionOf(int number) const;
    // The open channel with that number in that mode; raises 52 (not open) or
    // 54 (the other mode) and gives nullptr otherwise.
    FileChannel* channelIn(ChannelMode mode, int number);
    // One write call; on success the bytes count in the column and position.
    bool writeBytes(FileChannel& channel, std::string_view bytes);
    bool writeLineEndOn(FileChannel& channel);

    ErrorTrap& trap_;
    // Most recently opened first.
    ChannelList open_;
};

}  // namespace kelvodrum
