#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kelvodrum {

// Input channels read their files in blocks of this many bytes. Each block is
// one read call, so a large block costs far less per byte than a small one:
// blocks of 64 KB to 512 KB read a large file alike, and 1 MB was slower again.
inline constexpr std::size_t channelBlockSize = 262144;

// A disk file can be read at any offset and its size is known; any other
// device is a stream.
enum class DeviceKind { disk, device };

// Where an input channel's blocks come from.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    // Up to `size` bytes into `buffer`, from `offset` on (a stream reads on
    // from where it is): the byte count, 0 at the end, or -1 with errno set.
    virtual long readBlock(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) = 0;
};

// Where an output channel's bytes go.
class LineSink {
public:
    virtual ~LineSink() = default;
    // Hands the bytes over in one call: the count taken, or -1 with errno set.
    virtual long write(std::string_view bytes) = 0;
};

// A file as a channel takes it over on opening.
struct OpenedFile {
    // The descriptor the channel releases on closing; -1 for none.
    int fd = -1;
    DeviceKind kind = DeviceKind::disk;
    // A disk file's size when it was opened.
    std::uint64_t size = 0;
    std::unique_ptr<BlockSource> source;  // opened for reading
    std::unique_ptr<LineSink> sink;       // opened for writing
};

// Where channels open files by name.
class FileStore {
public:
    virtual ~FileStore() = default;
    // Opens the file for reading, or for writing from its start on. Gives 0
    // with `file` set, or the error number with nothing held.
    virtual std::uint8_t openForReading(const std::string& name, OpenedFile& file) = 0;
    virtual std::uint8_t openForWriting(const std::string& name, OpenedFile& file) = 0;
};

}  // namespace kelvodrum
