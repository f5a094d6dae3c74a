#pragma once

#include "services/channel_files.h"

namespace kelvodrum {

// The system's files through POSIX descriptors. Every descriptor is opened
// close-on-exec and locked, so no other program shares a file while a channel
// holds it; a disk file opened for writing is emptied once the lock is held.
class SystemFiles final : public FileStore {
public:
    std::uint8_t openForReading(const std::string& name, OpenedFile& file) override;
    std::uint8_t openForWriting(const std::string& name, OpenedFile& file) override;
};

}  // namespace kelvodrum
