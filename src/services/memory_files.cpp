/*
 * Keeps files as strings in a map by name. Opening a file for reading hands out a source that
 * reads the stored string in place, and opening for writing empties or creates the entry and hands
 * out a sink that appends to it. Sources and sinks hold references to the stored strings, so an
 * entry has to outlive them.
 */
#include "services/memory_files.h"

#include <algorithm>
#include <cstring>

#include "services/error_numbers.h"

namespace kelvodrum {

namespace {

class MemorySource final : public BlockSource {
public:
    explicit MemorySource(const std::string& bytes) : bytes_(bytes) {}

    long readBlock(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override {
        if (offset >= bytes_.size()) return 0;
        // A 10-byte file read at offset 8 with size 4 copies 2 bytes and gives 2.
        const std::size_t count = std::min(size, bytes_.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, bytes_.data() + offset, count);
        return static_cast<long>(count);
    }

private:
    const std::string& bytes_;
};

class MemorySink final : public LineSink {
public:
    explicit MemorySink(std::string& bytes) : bytes_(bytes) {}

    long write(std::string_view bytes) override {
        bytes_ += bytes;
        return static_cast<long>(bytes.size());
    }

private:
    std::string& bytes_;
};

}  // namespace

std::string_view MemoryFiles::bytes(const std::string& name) const {
    const auto found = files_.find(name);
    // An unknown name gives an empty view, which looks the same as an empty file.
    return found == files_.end() ? std::string_view() : std::string_view(found->second);
}

std::uint8_t MemoryFiles::openForReading(const std::string& name, OpenedFile& file) {
    const auto found = files_.find(name);
    if (found == files_.end()) return error::fileNotFound;
    // The size is taken at open; later writes to the same name do not change it.
    file.size = found->second.size();
    file.source = std::make_unique<MemorySource>(found->second);
    return 0;
}

std::uint8_t MemoryFiles::openForWriting(const std::string& name, OpenedFile& file) {
    // operator[] creates a missing entry, so opening for writing never fails, and clear() starts
    // an existing one over.
    std::string& bytes = files_[name];
    bytes.clear();
    file.sink = std::make_unique<MemorySink>(bytes);
    return 0;
}

}  // namespace kelvodrum
