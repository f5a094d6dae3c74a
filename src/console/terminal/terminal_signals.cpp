#include "console/terminal/terminal_signals.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "console/terminal/write_all.h"

namespace kelvodrum {
namespace {

constexpr int quitExitStatus = 128 + SIGQUIT;

constexpr std::array<int, 5> frameSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP};

// The hand-back bytes live in two fixed buffers: the one not in use is filled,
// then made current, so a handler always finds a whole string.
struct HandBackBytes {
    std::array<char, 128> bytes{};
    std::size_t length = 0;
};
std::array<HandBackBytes, 2> handBackBuffers;
volatile sig_atomic_t currentBuffer = 0;

volatile sig_atomic_t handedBack = 0;
volatile sig_atomic_t resizePending = 0;
volatile sig_atomic_t resumePending = 0;

bool installed = false;
int keyboardFd = -1;
int screenFd = -1;
termios modeAtStartUp{};

sigset_t setOf(const auto& signals) {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : signals) sigaddset(&set, signal);
    return set;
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
    writeHandBackAndRestoreMode();
    struct sigaction ours {};
    ::sigaction(SIGTSTP, nullptr, &ours);
    raiseByDefaultAction(SIGTSTP);  // stops here until SIGCONT
    const sigset_t only = setOf(std::array{SIGTSTP});
    ::sigprocmask(SIG_BLOCK, &only, nullptr);
    ::sigaction(SIGTSTP, &ours, nullptr);
    resumePending = 1;
    errno = savedErrno;
}

void onResize(int) { resizePending = 1; }
void onContinue(int) { resumePending = 1; }

struct Handling {
    int signal;
    void (*handler)(int);
    int flags;
};

const std::array<Handling, 13> handlings = {{
    {SIGTERM, onTerminatingSignal, 0},
    {SIGHUP, onTerminatingSignal, 0},
    {SIGINT, onTerminatingSignal, 0},
    {SIGQUIT, onTerminatingSignal, 0},
    {SIGSEGV, onCrashSignal, 0},
    {SIGABRT, onCrashSignal, 0},
    {SIGBUS, onCrashSignal, 0},
    {SIGFPE, onCrashSignal, 0},
    {SIGILL, onCrashSignal, 0},
    {SIGTSTP, onStopSignal, SA_RESTART},
    {SIGWINCH, onResize, SA_RESTART},
    {SIGCONT, onContinue, SA_RESTART},
    {SIGPIPE, SIG_IGN, 0},
}};
std::array<struct sigaction, handlings.size()> previousActions{};

}  // namespace

bool TerminalSignals::install(int inputFd, int outputFd, const termios& atStartUp) {
    if (installed) return false;
    keyboardFd = inputFd;
    screenFd = outputFd;
    modeAtStartUp = atStartUp;
    handedBack = 0;
    resizePending = 0;
    resumePending = 0;
    for (std::size_t i = 0; i < handlings.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = handlings[i].handler;
        action.sa_flags = handlings[i].flags;
        // A handler that writes to the terminal is never interrupted by another one.
        action.sa_mask = setOf(frameSignals);
        ::sigaction(handlings[i].signal, &action, &previousActions[i]);
    }
    installed = true;
    return true;
}

void TerminalSignals::uninstall() {
    if (!installed) return;
    for (std::size_t i = 0; i < handlings.size(); ++i) {
        ::sigaction(handlings[i].signal, &previousActions[i], nullptr);
    }
    installed = false;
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
    const sigset_t blocked = setOf(frameSignals);
    ::sigprocmask(SIG_BLOCK, &blocked, &previous_);
}

FrameSignalsBlocked::~FrameSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace kelvodrum
