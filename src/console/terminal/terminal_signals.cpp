#include "console/terminal/terminal_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "console/terminal/job_control.h"

namespace kelvodrum {
namespace {

constexpr int quitExitStatus = 128 + SIGQUIT;

// Every signal whose default action ends the process (signal(7)), but for the
// real-time signals, which are added at run time: SIGRTMIN is not a constant.
// Those sent from outside at any moment...
constexpr std::array asynchronousEndingSignals = {
    SIGHUP,    SIGINT, SIGQUIT, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGPOLL, SIGPROF, SIGVTALRM, SIGXCPU,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
// ...and those a fault of the program itself raises (a crash).
constexpr std::array crashSignals = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

sigset_t setOf(const auto& signals) {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : signals) sigaddset(&set, signal);
    return set;
}

// The signals whose handlers write to the terminal and may come at any moment:
// blocked while a frame is written and while any of the handlers runs.
sigset_t frameSignalSet() {
    sigset_t set = setOf(asynchronousEndingSignals);
    sigaddset(&set, SIGTSTP);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
    return set;
}

// The hand-back bytes live in two fixed buffers: the one not in use is filled,
// then made current, so a handler always finds a whole string.
struct HandBackBytes {
    std::array<char, 128> bytes{};
    std::size_t length = 0;
};
std::array<HandBackBytes, 2> handBackBuffers;
volatile sig_atomic_t currentBuffer = 0;

volatile sig_atomic_t handedBack = 0;
// The write end of the wake-up pipe: a handler whose signal the waiting
// program must act on writes a byte, which ends the wait for a key.
volatile sig_atomic_t wakeUpWriteFd = -1;
int wakeUpReadFd = -1;
volatile sig_atomic_t resizePending = 0;
volatile sig_atomic_t resumePending = 0;
// While set, the first stop signal is noted in heldSignal instead of ending
// the program.
volatile sig_atomic_t holdingStopSignals = 0;
volatile sig_atomic_t heldSignal = 0;

bool isStopSignal(int signal) { return signal == SIGHUP || signal == SIGTERM || signal == SIGINT; }

bool installed = false;
int keyboardFd = -1;
int screenFd = -1;
termios modeAtStartUp{};

void wakeUp() {
    const int savedErrno = errno;
    const char byte = 0;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t ignored = ::write(wakeUpWriteFd, &byte, 1);
    errno = savedErrno;
}

void writeHandBackAndRestoreMode() {
    const HandBackBytes& current = handBackBuffers[static_cast<std::size_t>(currentBuffer)];
    writeAll(screenFd, current.bytes.data(), current.length);
    ::tcsetattr(keyboardFd, TCSANOW, &modeAtStartUp);
}

void handBackOnce() {
    if (handedBack) return;
    handedBack = 1;
    writeHandBackAndRestoreMode();
}

// Raises the signal with its default action in place and unblocked.
void raiseByDefaultAction(int signal) {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signal, &defaultAction, nullptr);
    const sigset_t only = setOf(std::array{signal});
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
}

// Ends the process by the signal's default action, so the parent sees the death
// by that signal; _exit with 128 + signal should the signal not end it.
[[noreturn]] void endByDefaultAction(int signal) {
    raiseByDefaultAction(signal);
    ::_exit(128 + signal);
}

void onTerminatingSignal(int signal) {
    if (holdingStopSignals && heldSignal == 0 && isStopSignal(signal)) {
        heldSignal = signal;
        return;
    }
    handBackOnce();
    if (signal == SIGQUIT) ::_exit(quitExitStatus);
    endByDefaultAction(signal);
}

void onCrashSignal(int signal) {
    handBackOnce();
    endByDefaultAction(signal);
}

void onStopSignal(int) {
    const int savedErrno = errno;
    // No job-control shell could continue an orphaned group: the kernel does
    // not stop it, so the terminal stays the program's and nothing happens.
    if (processGroupIsOrphaned()) {
        errno = savedErrno;
        return;
    }
    writeHandBackAndRestoreMode();
    struct sigaction ours {};
    ::sigaction(SIGTSTP, nullptr, &ours);
    raiseByDefaultAction(SIGTSTP);  // stops here until SIGCONT
    const sigset_t only = setOf(std::array{SIGTSTP});
    ::sigprocmask(SIG_BLOCK, &only, nullptr);
    ::sigaction(SIGTSTP, &ours, nullptr);
    resumePending = 1;
    wakeUp();
    errno = savedErrno;
}

void onResize(int) {
    resizePending = 1;
    wakeUp();
}
void onContinue(int) {
    resumePending = 1;
    wakeUp();
}

// What each signal got before install(), for uninstall() to put back.
std::array<struct sigaction, NSIG> previousActions{};
std::array<bool, NSIG> changed{};

void handle(int signal, void (*handler)(int), int flags, const sigset_t& mask) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    action.sa_mask = mask;
    if (::sigaction(signal, &action, &previousActions[static_cast<std::size_t>(signal)]) == 0) {
        changed[static_cast<std::size_t>(signal)] = true;
    }
}

}  // namespace

bool TerminalSignals::install(int inputFd, int outputFd, const termios& atStartUp) {
    if (installed) return false;
    int wakeUpPipe[2];
    if (::pipe2(wakeUpPipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    wakeUpReadFd = wakeUpPipe[0];
    wakeUpWriteFd = wakeUpPipe[1];
    keyboardFd = inputFd;
    screenFd = outputFd;
    modeAtStartUp = atStartUp;
    handedBack = 0;
    resizePending = 0;
    resumePending = 0;
    // A handler that writes to the terminal is never interrupted by another one.
    const sigset_t mask = frameSignalSet();
    for (int signal : asynchronousEndingSignals) handle(signal, onTerminatingSignal, 0, mask);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) handle(signal, onTerminatingSignal, 0, mask);
    for (int signal : crashSignals) handle(signal, onCrashSignal, 0, mask);
    // A parent that ignores SIGTSTP for the program runs it without job
    // control: it stays ignored, and the suspend key does nothing.
    struct sigaction stopAction {};
    if (::sigaction(SIGTSTP, nullptr, &stopAction) != 0 || stopAction.sa_handler != SIG_IGN) {
        handle(SIGTSTP, onStopSignal, SA_RESTART, mask);
    }
    handle(SIGWINCH, onResize, SA_RESTART, mask);
    handle(SIGCONT, onContinue, SA_RESTART, mask);
    // A write to a closed pipe or past the file-size limit fails (EPIPE,
    // EFBIG) and is a file error like any other, not a death.
    handle(SIGPIPE, SIG_IGN, 0, mask);
    handle(SIGXFSZ, SIG_IGN, 0, mask);
    installed = true;
    return true;
}

void TerminalSignals::uninstall() {
    if (!installed) return;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (!changed[static_cast<std::size_t>(signal)]) continue;
        ::sigaction(signal, &previousActions[static_cast<std::size_t>(signal)], nullptr);
        changed[static_cast<std::size_t>(signal)] = false;
    }
    ::close(wakeUpWriteFd);
    ::close(wakeUpReadFd);
    wakeUpWriteFd = -1;
    wakeUpReadFd = -1;
    installed = false;
}

int TerminalSignals::wakeUpFd() { return wakeUpReadFd; }

void TerminalSignals::drainWakeUps() {
    char bytes[64];
    while (::read(wakeUpReadFd, bytes, sizeof bytes) > 0) {
    }
}

void TerminalSignals::setHandBackBytes(std::string_view bytes) {
    const sig_atomic_t spare = 1 - currentBuffer;
    HandBackBytes& target = handBackBuffers[static_cast<std::size_t>(spare)];
    target.length = std::min(bytes.size(), target.bytes.size());
    std::memcpy(target.bytes.data(), bytes.data(), target.length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    currentBuffer = spare;
}

void TerminalSignals::handBack() { handBackOnce(); }

void TerminalSignals::endForLostTerminal() {
    handBackOnce();
    endByDefaultAction(SIGHUP);
}

void TerminalSignals::holdStopSignals() {
    heldSignal = 0;
    holdingStopSignals = 1;
}

int TerminalSignals::heldStopSignal() { return heldSignal; }

void TerminalSignals::releaseStopSignals() {
    holdingStopSignals = 0;
    // A signal that comes from here on ends the program by itself; the one
    // noted ends it now, with the others kept out as in a handler.
    if (heldSignal == 0) return;
    static const sigset_t blocked = frameSignalSet();
    ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
    onTerminatingSignal(heldSignal);
}

bool TerminalSignals::takeResizePending() {
    if (!resizePending) return false;
    resizePending = 0;
    return true;
}

bool TerminalSignals::takeResumePending() {
    if (!resumePending) return false;
    resumePending = 0;
    return true;
}

FrameSignalsBlocked::FrameSignalsBlocked() {
    static const sigset_t blocked = frameSignalSet();
    ::sigprocmask(SIG_BLOCK, &blocked, &previous_);
}

FrameSignalsBlocked::~FrameSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace kelvodrum
