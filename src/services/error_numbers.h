#pragma once

#include <cstdint>
#include <string_view>

namespace kelvodrum {

// The error numbers that channel, reader and memory failures raise. They are
// the program's own numbers, whatever system it runs on; no screen shows them,
// the command line names them in its messages.
namespace error {
inline constexpr std::uint8_t outOfMemory = 7;
inline constexpr std::uint8_t internal = 51;
inline constexpr std::uint8_t badChannelNumber = 52;
inline constexpr std::uint8_t fileNotFound = 53;
inline constexpr std::uint8_t badFileMode = 54;
inline constexpr std::uint8_t channelAlreadyOpen = 55;
inline constexpr std::uint8_t deviceIo = 57;
inline constexpr std::uint8_t diskFull = 61;
inline constexpr std::uint8_t inputPastEnd = 62;
inline constexpr std::uint8_t badFileName = 64;
inline constexpr std::uint8_t tooManyFiles = 67;
inline constexpr std::uint8_t deviceUnavailable = 68;
inline constexpr std::uint8_t permissionDenied = 70;
inline constexpr std::uint8_t diskNotReady = 71;
inline constexpr std::uint8_t diskMedia = 72;
inline constexpr std::uint8_t renameAcrossDisks = 74;
inline constexpr std::uint8_t pathFileAccess = 75;
inline constexpr std::uint8_t pathNotFound = 76;
inline constexpr std::uint8_t systemMemory = 241;
}  // namespace error

// A failure as a channel operation reports it: the program's error number and
// the system's errno behind it, 0 when the program found the failure itself
// (a name holding "*", a file that ends in the middle of an entry).
struct FileError {
    std::uint8_t number = 0;
    int systemError = 0;

    explicit operator bool() const { return number != 0; }
};

// The failure of a system call that set errno.
FileError fileErrorForErrno(int errnoValue);

// What went wrong, in a few words: the cause's own words where the number's
// would name the wrong cause (a folder "is a directory", not "permission
// denied"; a lock held elsewhere is "in use by another program"), else the
// number's. The words are the program's own, the same in every locale.
std::string_view failureDescription(const FileError& failure);

// The error number for a failed system call's errno. ENOENT counts as a
// missing file (53); use openFileError where the folder decides.
std::uint8_t errorNumberForErrno(int errnoValue);

// The error of a failed open() of the named file, its errno kept: ENOENT is a
// missing file (53) when the file's folder exists and a missing path (76)
// otherwise.
FileError openFileError(int errnoValue, std::string_view name);

// The folder part of a file name, as dirname(3) gives it: "." for a bare name.
std::string_view folderOf(std::string_view name);

}  // namespace kelvodrum
