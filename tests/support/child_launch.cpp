/*
 * Holds the steps of starting a program in a forked child. ExecStrings and childEnvironment build
 * argv and envp before fork(), so the child need not allocate. After fork(), resetSignals gives
 * the program default signal handling, and failInChild reports a failed step using only write()
 * and _exit().
 */
#include "support/child_launch.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace kelvodrum::testing {

namespace {

// The libfaketime library's path, set at build time, which the child preloads when a frozen clock
// is asked for.
constexpr const char* fakeTimeLibrary = KELVODRUM_FAKETIME_LIBRARY;

}  // namespace

// The pointers point into storage, which must not change after this or they dangle; the final
// nullptr ends the array as execve requires.
ExecStrings::ExecStrings(std::vector<std::string> strings) : storage(std::move(strings)) {
    for (auto& s : storage) pointers.push_back(s.data());
    pointers.push_back(nullptr);
}

std::vector<std::string> childEnvironment(const PtySessionOptions& options) {
    // A small fixed base, so the parent's own variables don't reach the program except those
    // copied in below.
    std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin",
                                    "HOME=/",
                                    "TERM=" + options.term,
                                    "TZ=" + options.timeZone,
                                    "LANG=" + options.locale,
                                    "LC_ALL=" + options.locale};
    std::string asanOptions;
    if (const char* value = std::getenv("ASAN_OPTIONS")) asanOptions = value;
    std::vector<std::string> preload = options.preloadLibraries;
    if (options.faketime) {
        // The faketime library goes first in the preload list; FAKETIME_DONT_FAKE_MONOTONIC leaves
        // the monotonic clock running at real speed.
        preload.insert(preload.begin(), fakeTimeLibrary);
        env.push_back("FAKETIME=" + *options.faketime);
        env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
    }
    if (!preload.empty()) {
        std::string libraries;
        // Joined with colons, so {"a.so", "b.so"} gives "LD_PRELOAD=a.so:b.so".
        for (const std::string& library : preload) libraries += (libraries.empty() ? "" : ":") + library;
        env.push_back("LD_PRELOAD=" + libraries);
        // A sanitized program insists on its runtime coming first otherwise.
        asanOptions += (asanOptions.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
    }
    // ASAN_OPTIONS is set only if the parent had one or a preload added verify_asan_link_order=0.
    if (!asanOptions.empty()) env.push_back("ASAN_OPTIONS=" + asanOptions);
    for (const char* name : {"UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    // The options' own variables come last, after the fixed ones.
    for (const auto& [name, value] : options.environment) env.push_back(name + "=" + value);
    return env;
}

void failInChild(const char* step) {
    // Writes each piece with write() and no stdio buffers, then ends with _exit(127) so no parent
    // cleanup runs in the child.
    const char* reason = std::strerror(errno);
    for (const char* part : {"pty_session: ", step, ": ", reason, "\n"}) {
        ssize_t ignored = write(STDERR_FILENO, part, std::strlen(part));
        (void)ignored;
    }
    _exit(127);
}

void resetSignals() {
    // Signals run from 1 to NSIG - 1, skipping SIGKILL and SIGSTOP, whose handling cannot be
    // changed.
    for (int sig = 1; sig < NSIG; ++sig) {
        if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
    }
    sigset_t none;
    // The blocked mask is emptied too, since both a blocked mask and ignored signals stay in force
    // across execve.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace kelvodrum::testing
