/*
 * Runs a body in a forked child and reports its result through the child's exit status. The child
 * may first drop root to the user nobody, then ends with _exit of the body's low byte; the parent
 * waits for it and reads the status through ExitStatus.
 */
#include "support/child_process.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/exit_status.h"

namespace kelvodrum::testing {

int runInChild(const std::function<int()>& body, bool asNobody) {
    const pid_t pid = ::fork();
    // A failed fork gives -1, the same as a child that did not exit normally.
    if (pid < 0) return -1;
    if (pid == 0) {
        // Groups are dropped, then the group id set, then the user id, since after setuid the
        // child can no longer change its groups; any failure exits with 255.
        if (asNobody && ::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr || ::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                ::setuid(nobody->pw_uid) != 0) {
                ::_exit(255);
            }
        }
        ::_exit(body() & 0xFF);
    }
    int waitStatus = 0;
    if (::waitpid(pid, &waitStatus, 0) != pid) return -1;
    const ExitStatus status = ExitStatus::fromWaitStatus(waitStatus);
    // A child ended by a signal gives -1.
    return status.kind == ExitStatus::Kind::exited ? status.code : -1;
}

}  // namespace kelvodrum::testing
