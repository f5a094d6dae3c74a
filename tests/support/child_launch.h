#pragma once

// What starting a program in a forked child takes: its argv and environment
// built before fork(), and the steps after it that are safe in the child.

#include <string>
#include <vector>

#include "support/program_options.h"

namespace kelvodrum::testing {

// argv or envp built before fork(), so the child allocates nothing.
struct ExecStrings {
    std::vector<std::string> storage;
    std::vector<char*> pointers;

    explicit ExecStrings(std::vector<std::string> strings);
};

// The program's whole environment: a small fixed one, the sanitizer options
// of the test run, the frozen clock, and the options' own variables.
std::vector<std::string> childEnvironment(const PtySessionOptions& options);

// In the child after fork(): only async-signal-safe calls from here on.
// Says which step failed on standard error and ends the child with 127.
[[noreturn]] void failInChild(const char* step);
// Every signal back to its default and none blocked, as a fresh program
// expects (SIGXFSZ too, as a user's `ulimit -f` leaves it).
void resetSignals();

}  // namespace kelvodrum::testing
