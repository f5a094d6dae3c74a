#pragma once

// Runs a piece of the program as a job in a pseudo-terminal, the way a shell
// runs it: a session leader owns the terminal and starts the job in its own
// foreground process group, so the terminal's signal keys reach the job and
// SIGTSTP really stops it. The test reads all the job writes to the terminal,
// signals it, and watches it stop, continue and end.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/exit_status.h"
#include "support/pseudo_terminal.h"

namespace kelvodrum::testing {

class PtyJob {
public:
    // Starts `body` in the job; the job ends with _exit of what it returns.
    PtyJob(std::function<int()> body, int rows = 25, int columns = 80);
    ~PtyJob();
    PtyJob(const PtyJob&) = delete;
    PtyJob& operator=(const PtyJob&) = delete;

    pid_t pid() const { return jobPid_; }
    // The terminal's mode as the job's terminal has it now, and as it had it
    // before the job started.
    termios mode() const;
    const termios& modeBeforeStart() const { return terminal_.settingsBefore(); }
    // Types bytes on the terminal's keyboard.
    void type(std::string_view bytes) { terminal_.send(bytes); }
    void resize(int rows, int columns) { terminal_.resize(rows, columns); }
    // Closes the terminal's master side: the terminal hangs up.
    void hangUp();

    // Everything the job wrote to the terminal so far.
    const std::string& output() const { return output_; }
    // Waits until the output holds `text` after position `from`; false on timeout.
    bool waitForOutput(std::string_view text, std::size_t from = 0,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until the job stops (true) or the timeout passes (false).
    bool waitForStop(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits for the job's end; how it ended, or nullopt on timeout.
    std::optional<ExitStatus> waitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    void pump(std::chrono::milliseconds timeout, const std::function<bool()>& done);

    PseudoTerminal terminal_;
    int reports_ = -1;
    pid_t leaderPid_ = -1;
    pid_t jobPid_ = -1;
    std::string output_;
    bool stopped_ = false;
    std::optional<ExitStatus> endStatus_;
};

}  // namespace kelvodrum::testing
