/*
 * Runs a program with no terminal: argv and the environment are built before fork(), the child
 * starts a new session, reads /dev/null and writes into two pipes, and execs the program. The
 * parent reads both pipes until each reaches end of file or the deadline passes, then waits for
 * the child until that same deadline and kills it if it has not ended, leaving its status still
 * running.
 */
#include "support/detached_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <utility>
#include <vector>

#include "support/child_launch.h"
#include "support/deadline.h"

namespace kelvodrum::testing {

DetachedRun runWithoutTerminal(const std::string& program, std::chrono::milliseconds timeout) {
    PtySessionOptions options;
    options.program = program;
    return runWithoutTerminal(options, timeout);
}

// The program moves to "$0" of sh -c, and any arguments given are replaced.
DetachedRun runShellScript(const std::string& script, PtySessionOptions options,
                           std::chrono::milliseconds timeout) {
    options.arguments = {"-c", script, options.program};
    options.program = "/bin/sh";
    return runWithoutTerminal(options, timeout);
}

DetachedRun runWithoutTerminal(const PtySessionOptions& options, std::chrono::milliseconds timeout) {
    std::vector<std::string> argv = {options.program};
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    ExecStrings args(std::move(argv));
    ExecStrings env(childEnvironment(options));
    int out[2];
    int err[2];
    // Close-on-exec keeps the pipe ends from reaching the program; dup2 gives the copies on
    // descriptors 1 and 2 without that flag.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    pid_t pid = fork();
    if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (pid == 0) {
        resetSignals();
        // A new session has no controlling terminal, so the program cannot open /dev/tty.
        if (setsid() < 0) failInChild("setsid");
        int devNull = open("/dev/null", O_RDONLY);
        if (devNull < 0 || dup2(devNull, STDIN_FILENO) < 0 || dup2(out[1], STDOUT_FILENO) < 0 ||
            dup2(err[1], STDERR_FILENO) < 0) {
            failInChild("redirecting");
        }
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
            failInChild("chdir");
        }
        // execve does no PATH search, so the program must be named by a path.
        execve(args.pointers[0], args.pointers.data(), env.pointers.data());
        failInChild("execve");
    }
    // The parent closes its write ends so that a read sees end of file once the child and anything
    // it started have closed theirs.
    close(out[1]);
    close(err[1]);

    DetachedRun run;
    auto deadline = Clock::now() + timeout;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.standardOutput, &run.standardError};
    int open = 2;
    while (open > 0 && Clock::now() < deadline) {
        // On a timeout or an interrupted poll the loop goes back to check the deadline.
        if (poll(fds, 2, static_cast<int>(remainingUntil(deadline).count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            // One read for each ready pipe per round; a hung-up pipe is also ready and then reads
            // 0.
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Pipes still open when the deadline passed are closed here.
    for (auto& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    int waitStatus = 0;
    pid_t reaped = 0;
    while ((reaped = waitpid(pid, &waitStatus, WNOHANG)) == 0 && Clock::now() < deadline) usleep(1000);
    if (reaped == pid) {
        run.status = ExitStatus::fromWaitStatus(waitStatus);
    } else {
        ::kill(pid, SIGKILL);
        waitpid(pid, &waitStatus, 0);
    }
    return run;
}

}  // namespace kelvodrum::testing
