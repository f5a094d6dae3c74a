#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace kelvodrum {

// Which file a name or a descriptor reaches: its device and inode, the same
// through every name, hard link and symbolic link of the file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;

    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
    // A regular file or a block device: writing it replaces what it holds.
    // A pipe, a socket or a terminal only passes bytes on.
    bool holdsData() const;
};

// The file the name reaches, following symbolic links; nothing when there is
// none (a missing file, a dangling link) or it cannot be looked at.
std::optional<FileIdentity> identityOfName(const std::string& name);

// The file behind an open descriptor; nothing when the descriptor is closed.
std::optional<FileIdentity> identityOfDescriptor(int fd);

}  // namespace kelvodrum
