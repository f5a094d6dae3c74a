#pragma once

// How a child process ended, from the status waitpid() gives, in words for
// failure messages.

#include <string>

namespace kelvodrum::testing {

struct ExitStatus {
    enum class Kind { stillRunning, exited, signaled };
    Kind kind = Kind::stillRunning;
    int code = 0;    // exit code when exited
    int signal = 0;  // signal number when signaled
    bool coreDumped = false;

    static ExitStatus fromWaitStatus(int waitStatus);
    bool exitedWith(int wanted) const { return kind == Kind::exited && code == wanted; }
    bool killedBy(int wanted) const { return kind == Kind::signaled && signal == wanted; }
    // What a shell would print for $?: the exit code, or 128 + the signal.
    int shellStatus() const;
    std::string describe() const;
};

}  // namespace kelvodrum::testing
