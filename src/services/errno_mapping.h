#pragma once

#include <cstdint>
#include <string_view>

namespace kelvodrum {

// The error number for a failed system call's errno. ENOENT counts as a
// missing file (53); use openErrorNumber where the folder decides.
std::uint8_t errorNumberForErrno(int errnoValue);

// The error number for a failed open() of the named file: ENOENT is a missing
// file (53) when the file's folder exists and a missing path (76) otherwise.
std::uint8_t openErrorNumber(int errnoValue, std::string_view name);

// The folder part of a file name, as dirname(3) gives it: "." for a bare name.
std::string_view folderOf(std::string_view name);

}  // namespace kelvodrum
