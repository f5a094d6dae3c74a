#pragma once

// A pseudo-terminal pair as a test holds it: the master side, where the test
// types and reads what the program writes, and the slave side the program
// gets as its terminal. Both are closed with the object.

#include <termios.h>

#include <string>
#include <string_view>

namespace kelvodrum::testing {

class PseudoTerminal {
public:
    // Opens a pair of the given size; throws std::system_error on failure.
    // The master side is closed on exec, so a program started on the slave
    // side does not hold it.
    PseudoTerminal(int rows, int columns);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int master() const { return master_; }
    int slave() const { return slave_; }
    // The settings of the fresh terminal, before anything touched it.
    const termios& settingsBefore() const { return settingsBefore_; }

    // Types bytes on the terminal's keyboard, all of them.
    void send(std::string_view bytes);
    // Sets the window size: the kernel signals SIGWINCH to the foreground job.
    void resize(int rows, int columns);

    enum class ReadOutcome { data, nothing, closed };
    // One read() of what the program wrote, appended to `into`. closed: every
    // holder of the slave side is gone (or the master side was closed).
    ReadOutcome readInto(std::string& into);

    void closeSlave();
    // Closing the master side hangs the terminal up.
    void closeMaster();

private:
    int master_ = -1;
    int slave_ = -1;
    termios settingsBefore_{};
};

// Whether two terminal settings agree in their flags, control characters and speeds.
bool sameTerminalSettings(const termios& a, const termios& b);
std::string describeTerminalSettings(const termios& settings);

}  // namespace kelvodrum::testing
