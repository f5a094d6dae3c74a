/*
 * Makes a folder with a unique name through mkdtemp, gives paths to files in it, and writes and
 * reads them; the destructor removes the whole tree.
 */
#include "support/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "support/file_bytes.h"

namespace kelvodrum::testing {

TempFolder::TempFolder(std::string_view prefix, Access access) {
    // mkdtemp replaces the six X's in place, so afterwards the string holds the name it made, such
    // as a "kelvodrum-" name under the temporary folder.
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "making a temporary folder");
    }
    root_ = pattern;
    // mkdtemp makes the folder for its owner only, so everyUser has to widen it afterwards.
    if (access == Access::everyUser) ::chmod(root_.c_str(), 0777);
}

TempFolder::~TempFolder() {
    // The error_code form keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string TempFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
}

std::string TempFolder::read(const std::string& name) const { return fileBytes(root_ / name); }

bool TempFolder::exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

}  // namespace kelvodrum::testing
