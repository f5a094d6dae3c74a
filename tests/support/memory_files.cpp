/*
 * Keeps each file's bytes in a std::map and hands out MemoryFile objects that read and append
 * straight into a map entry by reference. Map entries do not move when others are added, so those
 * references stay valid while the store lives. A MemoryFile also refers to the store's write
 * limit, so takeAtMost reaches files already open. Opening for writing creates or empties the
 * entry; opening an unknown name for reading gives fileNotFound.
 */
#include "support/memory_files.h"

#include <algorithm>
#include <cstring>

#include "services/error_numbers.h"

namespace kelvodrum::testing {

namespace {

// One file's bytes, read at any offset or appended to.
class MemoryFile final : public ChannelFile {
public:
    MemoryFile(std::string& bytes, const std::size_t& mostBytesPerWrite)
        : bytes_(bytes), mostBytesPerWrite_(mostBytesPerWrite) {}

    long readBlock(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override {
        if (offset >= bytes_.size()) return 0;
        // Example: with 10 bytes, offset 6 and size 8, 4 bytes are copied.
        const std::size_t count = std::min(size, bytes_.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, bytes_.data() + offset, count);
        return static_cast<long>(count);
    }
    long write(std::string_view bytes) override {
        // With a limit of 3, writing "abcde" appends "abc" and returns 3, a short count.
        if (mostBytesPerWrite_ > 0) bytes = bytes.substr(0, mostBytesPerWrite_);
        bytes_ += bytes;
        return static_cast<long>(bytes.size());
    }
    int close() override { return 0; }
    int descriptor() const override { return -1; }

private:
    std::string& bytes_;
    const std::size_t& mostBytesPerWrite_;
};

}  // namespace

std::string_view MemoryFiles::bytes(const std::string& name) const {
    const auto found = files_.find(name);
    return found == files_.end() ? std::string_view() : std::string_view(found->second);
}

FileError MemoryFiles::openForReading(const std::string& name, OpenedFile& opened) {
    const auto found = files_.find(name);
    if (found == files_.end()) return {error::fileNotFound, 0};
    opened.size = found->second.size();
    opened.file = std::make_unique<MemoryFile>(found->second, mostBytesPerWrite_);
    return {};
}

FileError MemoryFiles::openForWriting(const std::string& name, OpenedFile& opened) {
    std::string& bytes = files_[name];
    bytes.clear();
    opened.file = std::make_unique<MemoryFile>(bytes, mostBytesPerWrite_);
    return {};
}

}  // namespace kelvodrum::testing
