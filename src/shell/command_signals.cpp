#include "shell/command_signals.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace kelvodrum {

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t stopSignalNumber = 0;

void noteEndingSignal(int signal) {
    if (stopSignalNumber == 0) {
        stopSignalNumber = signal;
        return;
    }
    // The second one: the signal is blocked while its handler runs, so it
    // ends the program by its default action as soon as the handler returns.
    std::signal(signal, SIG_DFL);
    raise(signal);
}

bool ignoredAtStart(int signal) {
    struct sigaction previous {};
    return sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN;
}

}  // namespace

void prepareFileSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void catchEndingSignals() {
    struct sigaction action {};
    action.sa_handler = &noteEndingSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : endingSignals) sigaddset(&action.sa_mask, signal);
    // The interrupted write goes on where it stopped, so the year being
    // written is finished; the handler has seen the signal meanwhile.
    action.sa_flags = SA_RESTART;
    for (const int signal : endingSignals) {
        if (!ignoredAtStart(signal)) sigaction(signal, &action, nullptr);
    }
}

int stopSignal() { return stopSignalNumber; }

void endBySignal(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    // Only if the signal could not end the program.
    _exit(128 + signal);
}

}  // namespace kelvodrum
