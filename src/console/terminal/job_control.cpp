#include "console/terminal/job_control.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace kelvodrum {
namespace {

// A chain of parents longer than this is not followed further.
constexpr int deepestChain = 64;

// "/proc/<pid>/stat" built without allocating.
struct StatPath {
    std::array<char, 32> text{};

    explicit StatPath(pid_t pid) {
        std::array<char, 16> digits{};
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + pid % 10);
            pid /= 10;
        } while (pid > 0 && count < digits.size());
        std::size_t at = 0;
        for (const char c : std::string_view("/proc/")) text[at++] = c;
        while (count > 0) text[at++] = digits[--count];
        for (const char c : std::string_view("/stat")) text[at++] = c;
    }
};

// The parent of `pid`, from /proc/<pid>/stat ("pid (name) state ppid ..."; the
// name may hold blanks and parentheses, so the fields are read after its last
// closing parenthesis).
std::optional<pid_t> parentOf(pid_t pid) {
    const StatPath path(pid);
    const int fd = ::open(path.text.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::array<char, 512> stat{};
    const ssize_t length = ::read(fd, stat.data(), stat.size());
    ::close(fd);
    if (length <= 0) return std::nullopt;
    const std::string_view fields(stat.data(), static_cast<std::size_t>(length));
    const std::size_t nameEnd = fields.rfind(')');
    // ") S 1234 ": the state letter, then the parent.
    std::size_t at = nameEnd == std::string_view::npos ? fields.size() : nameEnd + 4;
    if (at >= fields.size()) return std::nullopt;
    pid_t parent = 0;
    for (; at < fields.size() && fields[at] >= '0' && fields[at] <= '9'; ++at) {
        parent = parent * 10 + (fields[at] - '0');
    }
    return parent;
}

}  // namespace

bool processGroupIsOrphaned() {
    const pid_t group = ::getpgrp();
    const pid_t session = ::getsid(0);
    pid_t parent = ::getppid();
    for (int depth = 0; depth < deepestChain; ++depth) {
        if (parent <= 0) return true;
        const pid_t parentSession = ::getsid(parent);
        const pid_t parentGroup = ::getpgid(parent);
        if (parentSession < 0 || parentGroup < 0) return false;
        if (parentSession != session) return true;
        if (parentGroup != group) return false;
        const std::optional<pid_t> next = parentOf(parent);
        if (!next) return false;
        parent = *next;
    }
    return false;
}

}  // namespace kelvodrum
