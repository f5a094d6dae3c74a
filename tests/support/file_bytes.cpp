/*
 * Reads a whole file in binary mode, so no bytes change in transit. readFileBytes gives no value
 * when the file cannot be opened, and fileBytes turns that into an empty string, so a missing file
 * and an empty one look alike.
 */
#include "support/file_bytes.h"

#include <fstream>
#include <iterator>

namespace kelvodrum::testing {

std::optional<std::string> readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string fileBytes(const std::filesystem::path& path) { return readFileBytes(path).value_or(""); }

}  // namespace kelvodrum::testing
