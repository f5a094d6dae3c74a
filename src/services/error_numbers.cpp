/*
 * Turns errno values into FileError pairs of the program's error number and the errno behind it,
 * and turns those pairs into short fixed English words. failureDescription picks words by the
 * errno where the number alone would name the wrong cause, and otherwise falls back on the
 * number's words. errorNumberForErrno and openFileError supply the numbers; openFileError stats
 * the name's folder so that a missing file and a missing path get different numbers.
 */
#include "services/error_numbers.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace kelvodrum {

namespace {

// What an error number means, in a few words.
std::string_view errorDescription(std::uint8_t number) {
    // Every number in the error namespace has its own words here; 0 or any other number reads as
    // "file error".
    switch (number) {
        case error::outOfMemory:
            return "out of memory";
        case error::internal:
            return "internal error";
        case error::badChannelNumber:
            return "bad file name or number";
        case error::fileNotFound:
            return "file not found";
        case error::badFileMode:
            return "bad file mode";
        case error::channelAlreadyOpen:
            return "file already open";
        case error::deviceIo:
            return "device I/O error";
        case error::diskFull:
            return "disk full";
        case error::inputPastEnd:
            return "the file ends in the middle of an entry";
        case error::badFileName:
            return "bad file name";
        case error::tooManyFiles:
            return "too many files";
        case error::deviceUnavailable:
            return "device unavailable";
        case error::permissionDenied:
            return "permission denied";
        case error::diskNotReady:
            return "disk not ready";
        case error::diskMedia:
            return "disk media error";
        case error::renameAcrossDisks:
            return "rename across disks";
        case error::pathFileAccess:
            return "path/file access error";
        case error::pathNotFound:
            return "path not found";
        case error::systemMemory:
            return "out of system memory";
        default:
            return "file error";
    }
}

}  // namespace

// The errno is kept beside the number so that failureDescription can later choose words by the
// errno rather than by the coarser number.
FileError fileErrorForErrno(int errnoValue) { return {errorNumberForErrno(errnoValue), errnoValue}; }

// The errno decides first, so EISDIR reads "is a directory" although its number is 70. A failure
// the program found itself has systemError 0, matches no case, and always gets the number's words.
std::string_view failureDescription(const FileError& failure) {
    switch (failure.systemError) {
        case EISDIR:
            return "is a directory";
        case ENOTDIR:
            return "a folder in the name is not a directory";
        case EWOULDBLOCK:
            // flock() says so of a file another process holds locked.
            return "in use by another program";
        case EBADF:
            // The only descriptors the program does not open itself are its
            // standard input and output.
            return "is closed";
        // EPIPE, ENAMETOOLONG, ELOOP and EINVAL all fall to the general number 75, so only these
        // words tell them apart.
        case EPIPE:
            return "broken pipe";
        case ENAMETOOLONG:
            return "file name too long";
        case ELOOP:
            return "too many levels of symbolic links";
        case EROFS:
            return "read-only file system";
        case ETXTBSY:
            return "text file busy";
        case EFBIG:
            return "file too large";
        case EDQUOT:
            return "disk quota exceeded";
        case EIO:
            return "input/output error";
        case ENXIO:
            return "no such device, or a named pipe that no process reads";
        case ENODEV:
            return "no such device";
        case EINVAL:
            return "invalid argument";
        case ENFILE:
            return "too many open files in the system";
        default:
            return errorDescription(failure.number);
    }
}

// Several errnos share a number, so the number alone loses the cause. Any errno not listed here, 0
// included, becomes the general path/file access error 75.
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

// Trailing slashes are skipped before the last part is found: "reports//r.dat" gives "reports",
// "/r.dat" and "///" give "/", and "r.dat" and "" give ".".
std::string_view folderOf(std::string_view name) {
    std::size_t end = name.find_last_not_of('/');
    if (end == std::string_view::npos) return name.empty() ? "." : "/";
    const std::size_t slash = name.rfind('/', end);
    if (slash == std::string_view::npos) return ".";
    end = name.find_last_not_of('/', slash);
    if (end == std::string_view::npos) return "/";
    return name.substr(0, end + 1);
}

// Only ENOENT costs a stat. The errno stays ENOENT in both results, so the words come from the
// number: "file not found" (53) or "path not found" (76). A folder that stat cannot reach, or that
// is not a directory, counts as missing.
FileError openFileError(int errnoValue, std::string_view name) {
    if (errnoValue != ENOENT) return fileErrorForErrno(errnoValue);
    struct stat folder {};
    const std::string folderName(folderOf(name));
    const bool folderExists = ::stat(folderName.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
    return {folderExists ? error::fileNotFound : error::pathNotFound, errnoValue};
}

}  // namespace kelvodrum
