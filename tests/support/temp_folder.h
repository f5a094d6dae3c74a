#pragma once

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvodrum::testing {

class TempFolder {
public:
    enum class Access {
        // Open to every user, so that a child that has dropped to an
        // unprivileged user can reach the files in it.
        everyUser,
        owner,
    };

    // The folder's name starts with the prefix; throws std::system_error when
    // no folder can be made.
    explicit TempFolder(std::string_view prefix = "kelvodrum", Access access = Access::everyUser);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::string path(const std::string& name) const { return (root_ / name).string(); }
    // Writes the bytes to the named file; its path.
    std::string write(const std::string& name, const std::string& bytes) const;
    // Every byte of the named file; empty when it cannot be read.
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::filesystem::path root_;
};

}  // namespace kelvodrum::testing
