/*
 * Starts the program on the slave side of a PseudoTerminal, keeps every byte it writes in a
 * transcript, and feeds the same bytes to a VtermScreen so tests can inspect the screen. readOnce
 * is the only place that reads. The pump, wait and exit methods all loop over it against a
 * deadline. Once a read reports the terminal gone, readOnce marks the master closed and reads no
 * more. running() reaps the child without blocking, and reap() then drains the last output and
 * saves the terminal settings.
 */
#include "support/pty_session.h"

#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sstream>
#include <system_error>

#include "support/child_launch.h"
#include "support/deadline.h"
#include "support/process_status.h"
#include "support/transcript_replay.h"

namespace kelvodrum::testing {

PtySession::PtySession(PtySessionOptions options)
    : startRows_(options.rows),
      startColumns_(options.columns),
      terminal_(options.rows, options.columns),
      screen_(options.rows, options.columns) {
    start(options);
}

PtySession::~PtySession() {
    // A child not yet reaped is killed and waited for, retrying when a signal interrupts the wait.
    if (pid_ > 0 && !exitStatus_) {
        ::kill(pid_, SIGKILL);
        int waitStatus = 0;
        while (waitpid(pid_, &waitStatus, 0) < 0 && errno == EINTR) {
        }
    }
}

void PtySession::start(const PtySessionOptions& options) {
    std::vector<std::string> argv = {options.program};
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    ExecStrings args(std::move(argv));
    ExecStrings env(childEnvironment(options));

    pid_ = fork();
    if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (pid_ == 0) {
        // login_tty makes the slave side the child's controlling terminal and its stdin, stdout
        // and stderr.
        if (login_tty(terminal_.slave()) != 0) failInChild("login_tty");
        resetSignals();
        if (options.fileSizeLimit) {
            // The soft and hard limits are both set, so the program cannot raise its own limit.
            rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) failInChild("setrlimit");
        }
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
            failInChild("chdir");
        }
        if (options.runAs) {
            // Groups and gid are dropped first, while the process is still root; after setuid it
            // can no longer change them.
            if (setgroups(0, nullptr) != 0 || setgid(options.runAs->second) != 0 ||
                setuid(options.runAs->first) != 0) {
                failInChild("dropping privileges");
            }
        }
        // execve does not search PATH, so the program must be given as a path.
        execve(args.pointers[0], args.pointers.data(), env.pointers.data());
        failInChild("execve");
    }
    // The parent drops its copy of the slave side. Once the program and everything it started are
    // gone, reads on the master then report closed.
    terminal_.closeSlave();
}

bool PtySession::readOnce(std::chrono::milliseconds wait) {
    if (masterClosed_) return false;
    pollfd fd{terminal_.master(), POLLIN, 0};
    int ready = poll(&fd, 1, static_cast<int>(wait.count()));
    // A poll timeout or error returns false without reading.
    if (ready <= 0) return false;
    const std::size_t before = transcript_.size();
    switch (terminal_.readInto(transcript_)) {
        case PseudoTerminal::ReadOutcome::data:
            break;
        case PseudoTerminal::ReadOutcome::closed:
            masterClosed_ = true;
            return false;
        case PseudoTerminal::ReadOutcome::nothing:
            return false;
    }
    lastReadTime_ = Clock::now();
    ++readCount_;
    // Only the new bytes go to the emulator; the transcript keeps them all for replay.
    screen_.feed(std::string_view(transcript_).substr(before));
    return true;
}

void PtySession::pump(std::chrono::milliseconds duration) {
    auto deadline = Clock::now() + duration;
    do {
        // The do-while reads at least once, even with a zero duration.
        readOnce(remainingUntil(deadline));
    } while (Clock::now() < deadline && !masterClosed_);
}

::testing::AssertionResult PtySession::waitFor(const std::function<bool()>& predicate, std::string_view what,
                                               std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (!predicate()) {
        if (Clock::now() >= deadline) {
            return ::testing::AssertionFailure()
                   << "timed out after " << timeout.count() << " ms waiting for " << what << "\n"
                   << screenDump();
        }
        if (masterClosed_) {
            // Nothing more will arrive; a last look is all there is.
            if (predicate()) break;
            return ::testing::AssertionFailure() << "the program closed the terminal before " << what << "\n"
                                                 << screenDump();
        }
        // Each read waits at most 50 ms, so a predicate that does not depend on output, such as
        // processSleepsInPoll, is checked again often.
        readOnce(std::min<std::chrono::milliseconds>(remainingUntil(deadline), 50ms));
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PtySession::waitForText(int row, int column, std::string_view text,
                                                   std::chrono::milliseconds timeout) {
    std::ostringstream what;
    what << "\"" << text << "\" at row " << row << ", column " << column;
    return waitFor([&] { return showsText(row, column, text); }, what.str(), timeout);
}

::testing::AssertionResult PtySession::waitForKeyWait(std::chrono::milliseconds timeout) {
    return waitFor([&] { return processSleepsInPoll(pid_); }, "the program waiting for a key in poll()",
                   timeout);
}

bool PtySession::waitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    // Example: with a 5000 ms timeout and 200 ms quiet time, each readOnce waits up to 200 ms. The
    // first one that brings nothing returns true; once less than 200 ms remain, the result is
    // false.
    while (remainingUntil(deadline) >= quiet) {
        // Nothing for the whole quiet time, or the terminal closed: all is in.
        if (!readOnce(quiet)) return true;
    }
    return false;
}

bool PtySession::everShowed(int row, int column, std::string_view text) const {
    return screenWhenFirstShown(row, column, text).has_value();
}

std::optional<std::string> PtySession::screenWhenFirstShown(int row, int column,
                                                            std::string_view text) const {
    // The replay starts at the size the session began with, so a later resize does not change it.
    return kelvodrum::testing::screenWhenFirstShown(transcript_, startRows_, startColumns_, row, column,
                                                    text);
}

std::string PtySession::screenDump() const {
    std::ostringstream out;
    out << "screen " << columns() << "x" << rows() << ", cursor at row " << cursorRow() << ", column "
        << cursorColumn() << (cursorVisible() ? " (visible)" : " (hidden)") << ", " << bellCount()
        << " bell(s), " << transcript_.size() << " bytes received\n";
    for (int row = 1; row <= rows(); ++row) {
        // Row numbers below 10 get a leading blank, so the bars line up.
        out << (row < 10 ? " " : "") << row << " |" << rowText(row) << "|\n";
    }
    if (exitStatus_) out << "program " << exitStatus_->describe() << "\n";
    return out.str();
}

std::optional<termios> PtySession::termiosNow() const {
    termios now{};
    // Read through the master side, because the parent closed its slave copy after the fork.
    if (tcgetattr(terminal_.master(), &now) != 0) return std::nullopt;
    return now;
}

void PtySession::resize(int rows, int columns) {
    screen_.resize(rows, columns);
    terminal_.resize(rows, columns);
}

void PtySession::kill(int signal) {
    // Signals go only to a child not yet reaped; until it is reaped, its pid cannot belong to
    // another process.
    if (pid_ > 0 && !exitStatus_) ::kill(pid_, signal);
}

void PtySession::reap(int waitStatus) {
    exitStatus_ = ExitStatus::fromWaitStatus(waitStatus);
    // Read what the program wrote before it ended; stop at the end of the
    // terminal's data or when something else still holds it and stays quiet.
    while (readOnce(200ms)) {
    }
    termios after{};
    // If tcgetattr fails, termiosAfterExit stays empty.
    if (tcgetattr(terminal_.master(), &after) == 0) termiosAfter_ = after;
}

bool PtySession::running() {
    if (exitStatus_) return false;
    int waitStatus = 0;
    // With WNOHANG, waitpid returns 0 while the child runs, so only a real end is reaped.
    if (waitpid(pid_, &waitStatus, WNOHANG) == pid_) {
        reap(waitStatus);
        return false;
    }
    return true;
}

ExitStatus PtySession::waitExit(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (running()) {
        // ExitStatus{} is the still-running kind.
        if (Clock::now() >= deadline) return ExitStatus{};
        // Keep reading: a program blocked on a full terminal never ends.
        if (masterClosed_) {
            // With the master closed there is nothing to read, so it sleeps 1 ms between checks.
            usleep(1000);
        } else {
            readOnce(std::min<std::chrono::milliseconds>(remainingUntil(deadline), 10ms));
        }
    }
    // running() returns false only after reap has set exitStatus_, so the value is present.
    return *exitStatus_;
}

}  // namespace kelvodrum::testing
