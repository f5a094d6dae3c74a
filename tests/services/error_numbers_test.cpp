#include "services/error_numbers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "services/file_channels.h"

namespace kelvodrum {
namespace {

TEST(ErrnoMapping, SystemFailuresKeepTheirKinds) {
    const struct {
        int errnoValue;
        std::uint8_t number;
    } cases[] = {
        {ENOENT, error::fileNotFound},
        {ENOTDIR, error::pathNotFound},
        {EACCES, error::permissionDenied},
        {EPERM, error::permissionDenied},
        {EROFS, error::permissionDenied},
        {EISDIR, error::permissionDenied},
        {ETXTBSY, error::permissionDenied},
        {EMFILE, error::tooManyFiles},
        {ENFILE, error::tooManyFiles},
        {ENOSPC, error::diskFull},
        {EDQUOT, error::diskFull},
        {EFBIG, error::diskFull},
        {EIO, error::diskMedia},
        {ENOMEM, error::outOfMemory},
        {EBADF, error::internal},
        {ENXIO, error::deviceUnavailable},
        {ENODEV, error::deviceUnavailable},
        {EXDEV, error::renameAcrossDisks},
        {ENAMETOOLONG, error::pathFileAccess},
        {ELOOP, error::pathFileAccess},
        {EINVAL, error::pathFileAccess},
        {EPIPE, error::pathFileAccess},
        {EWOULDBLOCK, error::pathFileAccess},
    };
    for (const auto& c : cases) EXPECT_EQ(errorNumberForErrno(c.errnoValue), c.number) << c.errnoValue;
}

TEST(ErrnoMapping, FolderOfAName) {
    const struct {
        std::string name;
        std::string folder;
    } cases[] = {
        {"Kelvodrum.DAT", "."}, {"a/b/c.txt", "a/b"}, {"/c.txt", "/"}, {"a//b", "a"},
        {"a/b/", "a"},          {"/", "/"},           {"//x//", "/"},  {"./x", "."},
    };
    for (const auto& c : cases) EXPECT_EQ(folderOf(c.name), c.folder) << c.name;
}

}  // namespace
}  // namespace kelvodrum
