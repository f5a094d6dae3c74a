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
// A /bin/sh script run so, with "$0" the options' program (the program under
// test by default), which the script starts as it likes: in pipelines, with
// redirections, in the background. The options' arguments play no part.
DetachedRun runShellScript(const std::string& script, PtySessionOptions options,
                           std::chrono::milliseconds timeout = defaultTimeout);

}  // namespace kelvodrum::testing
