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

    FileError openForReading(const std::string& name, OpenedFile& opened) override;
    FileError openForWriting(const std::string& name, OpenedFile& opened) override;

private:
    std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace kelvodrum::testing
