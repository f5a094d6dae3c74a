#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

namespace kelvodrum {

// Writes all `size` bytes to `fd`: retries partial writes and writes
// interrupted by a signal, and waits for room when the descriptor is
// non-blocking. Returns false when the descriptor fails (the terminal is gone).
// Safe to call from a signal handler: it only uses write() and poll().
bool writeAll(int fd, const char* data, std::size_t size);

// The signal side of the terminal back end. A signal handler cannot allocate, so
// what it needs to hand the terminal back (the terminal's mode at start-up and a
// fixed string of bytes) is kept here, ready, for the one terminal the program
// has open.
//
// Ways out and how each ends, after the terminal is handed back:
// - SIGQUIT (Ctrl+\, the program's Ctrl+Break): _exit(131), a plain exit status
//   of 128 + SIGQUIT, with no core dump.
// - Every other signal whose default action ends the process (signal(7): HUP,
//   INT, ALRM, TERM, USR1, USR2, POLL, PROF, VTALRM, XCPU, STKFLT, PWR and the
//   real-time signals): the default action, so the parent sees the death by
//   that signal. They are trapped even when they were ignored at start-up: a
//   full-screen program has no use for its terminal once it is gone. While
//   the stop signals are held, the first HUP, TERM or INT is only noted.
// - SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS: the default
//   action (a crash).
// - SIGTSTP (the terminal's suspend key, Ctrl+Z, or sent from outside): the
//   terminal is handed back, the process stops; once continued,
//   takeResumePending() gives true. In an orphaned process group, which no
//   shell could continue, it does nothing; ignored at start-up (a parent
//   without job control), it stays ignored.
// - SIGWINCH makes takeResizePending() give true; SIGCONT takeResumePending().
//   Both (and a continue after SIGTSTP) also make wakeUpFd() readable, so a
//   wait for a key wakes to redraw.
// - SIGPIPE and SIGXFSZ are ignored, so that writing to a closed pipe or past
//   the file-size limit fails with EPIPE or EFBIG instead of ending the program.
class TerminalSignals {
public:
    // Installs the handlers for a terminal whose keyboard is `inputFd` (it gets
    // `atStartUp` back) and whose screen is `outputFd`. False when another
    // terminal is installed already or the wake-up pipe cannot be made.
    static bool install(int inputFd, int outputFd, const termios& atStartUp);
    // Puts back the handlers there were before install().
    static void uninstall();
    // The bytes a way out writes to the screen. Call with the frame signals
    // blocked; longer strings than the fixed store are cut.
    static void setHandBackBytes(std::string_view bytes);
    // Writes the hand-back bytes and restores the mode at start-up, once: later
    // calls (and later signals) do nothing more.
    static void handBack();
    // The terminal is gone (reads end or fail): hands back what can be and ends
    // as SIGHUP would.
    [[noreturn]] static void endForLostTerminal();

    // Holds SIGHUP, SIGTERM and SIGINT: the first one that comes is noted, a
    // second one ends the program at once.
    static void holdStopSignals();
    // The signal noted while they were held, or 0.
    static int heldStopSignal();
    // Stops holding them; a signal noted meanwhile ends the program now, as
    // it would have when it came.
    static void releaseStopSignals();

    static bool takeResizePending();
    static bool takeResumePending();
    // Readable while a resize or a continue waits to be acted on; poll it
    // beside the keyboard. drainWakeUps() empties it before acting.
    static int wakeUpFd();
    static void drainWakeUps();
};

// Blocks the signals from outside whose handlers write to the terminal (the
// ending ones and SIGTSTP) while it lives, so that none of them cuts an escape
// sequence of a frame in half. A signal that arrives meanwhile acts afterwards.
class FrameSignalsBlocked {
public:
    FrameSignalsBlocked();
    ~FrameSignalsBlocked();
    FrameSignalsBlocked(const FrameSignalsBlocked&) = delete;
    FrameSignalsBlocked& operator=(const FrameSignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

}  // namespace kelvodrum
