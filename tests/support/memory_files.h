#pragma once

#include <map>
#include <string>
#include <string_view>

#include "services/file_channels.h"

namespace kelvodrum::testing {

// Files held in memory under their names, for reading the output-file reader's
// input and catching a writer's output without the disk: every file is a disk
// file, a name not added is missing (53), and writing replaces a file's bytes.
class MemoryFiles final : public FileStore {
public:
    void add(std::string name, std::string bytes) { files_[std::move(name)] = std::move(bytes); }
    // The bytes of the named file; empty for a missing one.
    std::string_view bytes(const std::string& name) const;
    // From now on each write takes at most this many bytes, as a write cut
    // short by a signal or a pipe does; 0 takes all.
    void takeAtMost(std::size_t count) { mostBytesPerWrite_ = count; }

    FileError openForReading(const std::string& name, OpenedFile& opened) override;
    FileError openForWriting(const std::string& name, OpenedFile& opened) override;

private:
    std::map<std::string, std::string, std::less<>> files_;
    std::size_t mostBytesPerWrite_ = 0;
};

}  // namespace kelvodrum::testing
