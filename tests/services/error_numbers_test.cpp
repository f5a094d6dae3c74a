/*
 * Checks how system errno values map to the program's error numbers, which words describe a
 * failure, and how folderOf finds the folder of a name. Several errno values share one number. A
 * FileError therefore keeps both the number and the errno, so its description can name the actual
 * cause where the number's own words would not.
 */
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
    // Worked: EISDIR, EROFS and EPERM all become permissionDenied, and EFBIG counts as a full disk
    // just like ENOSPC.
    for (const auto& c : cases) EXPECT_EQ(errorNumberForErrno(c.errnoValue), c.number) << c.errnoValue;
}

TEST(ErrnoMapping, MessagesNameTheCauseWhereTheNumbersWordsWouldMislead) {
    const struct {
        FileError failure;
        std::string words;
    } cases[] = {
        {fileErrorForErrno(EISDIR), "is a directory"},
        {{error::permissionDenied, EWOULDBLOCK}, "in use by another program"},
        {fileErrorForErrno(EACCES), "permission denied"},
        {fileErrorForErrno(EBADF), "is closed"},
        {fileErrorForErrno(EPIPE), "broken pipe"},
        {fileErrorForErrno(ENAMETOOLONG), "file name too long"},
        {fileErrorForErrno(EFBIG), "file too large"},
        {fileErrorForErrno(ENOSPC), "disk full"},
        {fileErrorForErrno(EIO), "input/output error"},
        {fileErrorForErrno(ENOTDIR), "a folder in the name is not a directory"},
        {fileErrorForErrno(ENOENT), "file not found"},
        // Found by the program itself: the number's own words.
        {{error::inputPastEnd, 0}, "the file ends in the middle of an entry"},
        {{error::badFileName, 0}, "bad file name"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureDescription(c.failure), c.words) << c.failure.systemError;
    }
    EXPECT_EQ(fileErrorForErrno(EISDIR).number, error::permissionDenied) << "the number stays";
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
