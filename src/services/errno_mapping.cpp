/*
 * Maps a failed system call's errno to the program's error numbers. For a failed open, ENOENT is
 * split by a stat of the name's folder, which folderOf cuts from the name.
 */
#include "services/errno_mapping.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "services/error_numbers.h"

namespace kelvodrum {

// EROFS, EISDIR and ETXTBSY count as permission denied, and EFBIG and EDQUOT as a full disk; any
// errno not listed, 0 included, gives 75.
std::uint8_t errorNumberForErrno(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
            return error::fileNotFound;
        case ENOTDIR:
            return error::pathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            return error::permissionDenied;
        case EMFILE:
        case ENFILE:
            return error::tooManyFiles;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return error::diskFull;
        case EIO:
            return error::diskMedia;
        case ENOMEM:
            return error::outOfMemory;
        case EBADF:
            return error::internal;
        case ENXIO:
        case ENODEV:
            return error::deviceUnavailable;
        case EXDEV:
            return error::renameAcrossDisks;
        default:
            return error::pathFileAccess;
    }
}

// Trailing slashes go before the last part is found: "a/b//" gives "a", "/x" and "///" give "/",
// and "x" and "" give ".".
std::string_view folderOf(std::string_view name) {
    std::size_t end = name.find_last_not_of('/');
    if (end == std::string_view::npos) return name.empty() ? "." : "/";
    const std::size_t slash = name.rfind('/', end);
    if (slash == std::string_view::npos) return ".";
    end = name.find_last_not_of('/', slash);
    if (end == std::string_view::npos) return "/";
    return name.substr(0, end + 1);
}

// A folder that stat cannot reach, or that is not a directory, counts as missing: "gone/f" gives
// 76 when "gone" does not exist.
std::uint8_t openErrorNumber(int errnoValue, std::string_view name) {
    if (errnoValue != ENOENT) return errorNumberForErrno(errnoValue);
    struct stat folder {};
    const std::string folderName(folderOf(name));
    const bool folderExists = ::stat(folderName.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
    return folderExists ? error::fileNotFound : error::pathNotFound;
}

}  // namespace kelvodrum
