#pragma once

// An interactive shell with job control in the pseudo-terminal, as a user
// has one: it runs the program as a job in a process group of its own, so
// that the terminal's suspend key stops it, the shell reports the stop and
// takes the terminal back, and `fg` continues it.

#include <sys/types.h>

#include <optional>
#include <string>

#include "support/program_options.h"
#include "support/pty_session.h"

namespace kelvodrum::testing {

class JobShell {
public:
    // Starts /bin/sh -i with the options' terminal size, folder, clock and
    // environment (its prompt is "$ "), and waits for its first prompt.
    explicit JobShell(PtySessionOptions options = {});

    PtySession& terminal() { return session_; }
    // Types the command line and Enter.
    void type(const std::string& commandLine) { session_.send(commandLine + "\r"); }
    // Types the command line that starts the options' program with its arguments.
    void startProgram();
    // The shell's foreground or stopped job: its one child, if it has one.
    std::optional<pid_t> job() const;

private:
    PtySessionOptions options_;
    PtySession session_;
};

}  // namespace kelvodrum::testing
