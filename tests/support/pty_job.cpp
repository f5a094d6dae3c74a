/*
 * Forks a session leader that takes the slave side as its controlling terminal and standard
 * streams. The leader then forks the job into a process group of its own and makes that group the
 * terminal's foreground. The leader waits on the job with WUNTRACED and reports the job's pid,
 * each stop and the end as fixed-size Report records through a pipe. On the test side, pump polls
 * that pipe and the master side together, collecting output and recording pid, stops and end
 * status. The constructor returns only after the pid has been reported.
 */
#include "support/pty_job.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kelvodrum::testing {
namespace {

// What the session leader tells the test about its job, through a pipe.
struct Report {
    char kind;  // 'P' job started (value: pid), 'S' stopped, 'E' ended (value: wait status)
    int value;
};

// A short write ends the leader with status 120. A Report is far below PIPE_BUF, so each one
// arrives whole.
void send(int fd, Report report) {
    if (::write(fd, &report, sizeof report) != sizeof report) ::_exit(120);
}

// The leader makes the same setpgid call, so the group exists whichever of the two processes runs
// first.
[[noreturn]] void runJob(const std::function<int()>& body) {
    ::setpgid(0, 0);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());  // SIGTTOU is ignored here, as the leader set it
    ::signal(SIGTTOU, SIG_DFL);
    // A job ended by a core-dumping signal leaves no core file.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::_exit(body());
}

[[noreturn]] void runSessionLeader(int slave, int reports, const std::function<int()>& body) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(slave, fd);
    ::close(slave);
    ::signal(SIGTTOU, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);  // the leader outlives a hang-up to report its job's end
    const pid_t job = ::fork();
    if (job == 0) runJob(body);
    ::setpgid(job, job);
    send(reports, {'P', job});
    for (;;) {
        int status = 0;
        // WUNTRACED reports stops as well as the end. A continue is not reported.
        if (::waitpid(job, &status, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            ::_exit(121);
        }
        if (WIFSTOPPED(status)) {
            send(reports, {'S', 0});
        } else {
            send(reports, {'E', status});
            ::_exit(0);
        }
    }
}

}  // namespace

PtyJob::PtyJob(std::function<int()> body, int rows, int columns) : terminal_(rows, columns) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    leaderPid_ = ::fork();
    // The child closes the master side and the pipe's read end, which only the test uses. The
    // parent then closes the write end, so reading the pipe sees end-of-file once the leader is
    // gone.
    if (leaderPid_ == 0) {
        ::close(terminal_.master());
        ::close(pipeFds[0]);
        runSessionLeader(terminal_.slave(), pipeFds[1], body);
    }
    ::close(pipeFds[1]);
    reports_ = pipeFds[0];
    // Non-blocking, so a read after poll returns at once rather than hanging.
    const int master = terminal_.master();
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // Waits up to 5 s for the leader's 'P' report.
    pump(std::chrono::seconds(5), [&] { return jobPid_ > 0; });
    if (jobPid_ <= 0) throw std::runtime_error("the job did not start");
}

PtyJob::~PtyJob() {
    // A job that has not ended is killed and its end awaited through the leader's report. Only
    // then is the leader itself reaped.
    if (!endStatus_ && jobPid_ > 0) {
        ::kill(jobPid_, SIGKILL);
        ::kill(jobPid_, SIGCONT);
        waitForEnd();
    }
    if (leaderPid_ > 0) ::waitpid(leaderPid_, nullptr, 0);
    if (reports_ >= 0) ::close(reports_);
}

termios PtyJob::mode() const {
    termios mode{};
    ::tcgetattr(terminal_.slave(), &mode);
    return mode;
}

void PtyJob::hangUp() {
    terminal_.closeMaster();
    terminal_.closeSlave();
}

// Searches all output from `from` on, so text that is already there returns at once.
bool PtyJob::waitForOutput(std::string_view text, std::size_t from, std::chrono::milliseconds timeout) {
    const auto found = [&] { return output_.find(text, from) != std::string::npos; };
    pump(timeout, found);
    return found();
}

bool PtyJob::waitForStop(std::chrono::milliseconds timeout) {
    // Cleared first, so only a stop reported during this wait counts. An end also finishes the
    // wait, but returns false.
    stopped_ = false;
    pump(timeout, [&] { return stopped_ || endStatus_.has_value(); });
    return stopped_;
}

std::optional<ExitStatus> PtyJob::waitForEnd(std::chrono::milliseconds timeout) {
    pump(timeout, [&] { return endStatus_.has_value(); });
    // Bytes written just before the end may still be on their way through the
    // terminal: give them a moment.
    pump(std::chrono::milliseconds(50), [] { return false; });
    return endStatus_;
}

void PtyJob::pump(std::chrono::milliseconds timeout, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd fds[2] = {{terminal_.master(), POLLIN, 0}, {reports_, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) return;
        // After hangUp the master descriptor is -1; poll ignores negative descriptors, and the
        // check skips the read.
        if (fds[0].fd >= 0 && (fds[0].revents & POLLIN)) terminal_.readInto(output_);
        // POLLHUP is included so a closed pipe is read too.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            Report report{};
            // A short read, including end-of-file after the leader exits, ends pumping at once.
            if (::read(reports_, &report, sizeof report) != sizeof report) return;
            if (report.kind == 'P') jobPid_ = report.value;
            if (report.kind == 'S') stopped_ = true;
            if (report.kind == 'E') endStatus_ = ExitStatus::fromWaitStatus(report.value);
        }
    }
}

}  // namespace kelvodrum::testing
