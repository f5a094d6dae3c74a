/*
 * Turns the status from waitpid() into a kind and a code or signal, and renders it as a shell's $?
 * value or as words. A status that is neither exited nor signaled, such as a stopped child, stays
 * stillRunning.
 */
#include "support/exit_status.h"

#include <sys/wait.h>

#include <cstring>

namespace kelvodrum::testing {

ExitStatus ExitStatus::fromWaitStatus(int waitStatus) {
    ExitStatus status;
    if (WIFEXITED(waitStatus)) {
        status.kind = Kind::exited;
        status.code = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        status.kind = Kind::signaled;
        status.signal = WTERMSIG(waitStatus);
        // WCOREDUMP is read only on this branch, where the status comes from a signal.
        status.coreDumped = WCOREDUMP(waitStatus);
    }
    return status;
}

int ExitStatus::shellStatus() const {
    switch (kind) {
        case Kind::exited:
            return code;
        case Kind::signaled:
            // For example, a child killed by signal 9 gives 137.
            return 128 + signal;
        case Kind::stillRunning:
            break;
    }
    // A child still running has no shell status and gives -1.
    return -1;
}

std::string ExitStatus::describe() const {
    switch (kind) {
        case Kind::exited:
            return "exited with status " + std::to_string(code);
        case Kind::signaled:
            // Gives the signal number and the C library's name for it, such as "killed by signal 9
            // (...)".
            return std::string("killed by signal ") + std::to_string(signal) + " (" + strsignal(signal) +
                   ")" + (coreDumped ? ", core dumped" : "");
        case Kind::stillRunning:
            break;
    }
    return "still running";
}

}  // namespace kelvodrum::testing
