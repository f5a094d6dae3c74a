#pragma once

// A file's bytes, read whole, exactly as they are on disk.

#include <filesystem>
#include <optional>
#include <string>

namespace kelvodrum::testing {

// Every byte of the file; nothing when it cannot be opened.
std::optional<std::string> readFileBytes(const std::filesystem::path& path);

// Every byte of the file; empty when it cannot be opened.
std::string fileBytes(const std::filesystem::path& path);

}  // namespace kelvodrum::testing
