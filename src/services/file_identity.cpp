/*
 * Turns stat or fstat results into a FileIdentity; both lookups give nothing on any failure, so no
 * identity is ever made from a failed lookup.
 */
#include "services/file_identity.h"

#include <sys/stat.h>

namespace kelvodrum {

namespace {

FileIdentity identityOf(const struct stat& status) { return {status.st_dev, status.st_ino, status.st_mode}; }

}  // namespace

bool FileIdentity::holdsData() const { return S_ISREG(mode) || S_ISBLK(mode); }

std::optional<FileIdentity> identityOfName(const std::string& name) {
    struct stat status {};
    // c_str() would cut a name at its NUL byte and look up another file, so such a name gets
    // nothing.
    if (name.find('\0') != std::string::npos || ::stat(name.c_str(), &status) != 0) return std::nullopt;
    return identityOf(status);
}

std::optional<FileIdentity> identityOfDescriptor(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::nullopt;
    return identityOf(status);
}

}  // namespace kelvodrum
