#pragma once

#include <filesystem>

namespace kelvodrum::testing {

// The number of descriptors this process has open, to see that a failed
// open released what it opened.
inline long openDescriptorCount() {
    long count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

}  // namespace kelvodrum::testing
