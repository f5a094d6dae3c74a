#pragma once

// The program run with no terminal at all: a new session without a controlling
// terminal, standard input from /dev/null, standard output and error captured.

#include <chrono>
#include <string>

#include "support/exit_status.h"
#include "support/program_options.h"

namespace kelvodrum::testing {

struct DetachedRun {
    ExitStatus status;
    std::string standardOutput;
    std::string standardError;
};

DetachedRun runWithoutTerminal(const std::string& program,
                               std::chrono::milliseconds timeout = defaultTimeout);
// The same with the options' program, arguments, working directory, clock and
// environment; the terminal's size and type play no part.
DetachedRun runWithoutTerminal(const PtySessionOptions& options,
                               std::chrono::milliseconds timeout = defaultTimeout);

}  // namespace kelvodrum::testing
