#include "shell/command_signals.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace kelvodrum {

namespace {

volatile std::sig_atomic_t interruptFlag = 0;

void noteInterrupt(int) { interruptFlag = 1; }

}  // namespace

void ignoreFileSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void catchInterrupt() {
    struct sigaction previous {};
    if (sigaction(SIGINT, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = &noteInterrupt;
    sigemptyset(&action.sa_mask);
    // Interrupted writes go on where they stopped: the line being written is finished.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

bool interruptRequested() { return interruptFlag != 0; }

void endByInterrupt() {
    std::signal(SIGINT, SIG_DFL);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    raise(SIGINT);
    // Only if the signal could not end the program.
    _exit(128 + SIGINT);
}

}  // namespace kelvodrum
