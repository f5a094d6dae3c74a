#include "console/terminal/job_control.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "support/child_process.h"
#include "support/pty_job.h"

namespace kelvodrum {
namespace {

using testing::ExitStatus;
using testing::PtyJob;
using testing::runInChild;

constexpr int orphaned = 10;
constexpr int notOrphaned = 11;

int answer() { return processGroupIsOrphaned() ? orphaned : notOrphaned; }

// The answer of a child forked from here, which first runs `setUp`.
int answerOfChild(const std::function<void()>& setUp = [] {}) {
    const pid_t child = ::fork();
    if (child == 0) {
        setUp();
        ::_exit(answer());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(JobControl, AJobOfAJobControlShellIsNotOrphaned) {
    // The job's own process, and one it runs in its group (a script, sh -c).
    for (const bool throughAScript : {false, true}) {
        SCOPED_TRACE(throughAScript ? "through a script" : "the job itself");
        PtyJob job([throughAScript] { return throughAScript ? answerOfChild() : answer(); });
        const std::optional<ExitStatus> status = job.waitForEnd();
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(status->exitedWith(notOrphaned)) << status->describe();
    }
}

TEST(JobControl, AGroupWithNoParentInItsSessionIsOrphaned) {
    // A session leader started without a shell (its parent is in another
    // session), and a process it runs in its own group.
    EXPECT_EQ(runInChild([] {
                  ::setsid();
                  return answer();
              }),
              orphaned);
    EXPECT_EQ(runInChild([] {
                  ::setsid();
                  return answerOfChild();
              }),
              orphaned);
    // A group of its own under that session leader has a parent in the
    // session: the leader could continue it.
    EXPECT_EQ(runInChild([] {
                  ::setsid();
                  return answerOfChild([] { ::setpgid(0, 0); });
              }),
              notOrphaned);
}

}  // namespace
}  // namespace kelvodrum
