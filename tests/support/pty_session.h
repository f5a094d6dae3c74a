#pragma once

// Drives a real program in a pseudo-terminal and reads its screen back through
// libvterm, cell by cell, the way a user's terminal emulator would show it.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/exit_status.h"
#include "support/program_options.h"
#include "support/pseudo_terminal.h"
#include "support/vterm_screen.h"

namespace kelvodrum::testing {

class PtySession {
public:
    explicit PtySession(PtySessionOptions options = {});
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Types bytes on the terminal's keyboard.
    void send(std::string_view bytes) { terminal_.send(bytes); }
    // Reads whatever the program writes for the given time and feeds it to the
    // terminal emulator.
    void pump(std::chrono::milliseconds duration);
    // Pumps until the predicate holds (checked after every read) or the time is up.
    ::testing::AssertionResult waitFor(const std::function<bool()>& predicate, std::string_view what,
                                       std::chrono::milliseconds timeout = defaultTimeout);
    // Waits until the cells from row, column on show the UTF-8 text.
    ::testing::AssertionResult waitForText(int row, int column, std::string_view text,
                                           std::chrono::milliseconds timeout = defaultTimeout);
    // Pumps until the program sleeps in poll() waiting for a key, which it does
    // only once it has taken or thrown away the keys typed before. A key sent
    // then is read by the wait that is under way.
    ::testing::AssertionResult waitForKeyWait(std::chrono::milliseconds timeout = defaultTimeout);
    // Pumps until nothing has arrived for the quiet time (true), or the timeout passed.
    bool waitForQuiet(std::chrono::milliseconds quiet = 200ms,
                      std::chrono::milliseconds timeout = defaultTimeout);
    // Whether the cells from row, column on show the UTF-8 text right now.
    bool showsText(int row, int column, std::string_view text) const {
        return screen_.showsText(row, column, text);
    }
    // Whether the text stood there at any moment: the transcript is replayed
    // into a fresh terminal of the starting size, byte by byte. Catches a
    // screen that was shown only briefly before the next one replaced it.
    bool everShowed(int row, int column, std::string_view text) const;
    // The whole screen, as screenText() gives it, at the first moment of that
    // replay when the text stood there; nothing if it never did.
    std::optional<std::string> screenWhenFirstShown(int row, int column, std::string_view text) const;
    // Feeds bytes to the terminal emulator as if something else wrote them,
    // e.g. the shell's output after the program ended.
    void emulate(std::string_view bytes) { screen_.feed(bytes); }

    int rows() const { return screen_.rows(); }
    int columns() const { return screen_.columns(); }
    // Throws std::out_of_range outside the terminal.
    ScreenCell cell(int row, int column) const { return screen_.cell(row, column); }
    // The row as UTF-8, every cell one glyph, trailing blanks kept.
    std::string rowText(int row) const { return screen_.rowText(row); }
    // The whole screen as plain text: one line per row, trailing blanks left off.
    std::string screenText() const { return screen_.screenText(); }
    // The whole screen as text, with row numbers and the cursor, for failure messages.
    std::string screenDump() const;

    int cursorRow() const { return screen_.cursorRow(); }
    int cursorColumn() const { return screen_.cursorColumn(); }
    bool cursorVisible() const { return screen_.cursorVisible(); }
    int bellCount() const { return screen_.bellCount(); }
    // Rows that scrolled off the top of the terminal.
    int scrolledOffRows() const { return screen_.scrolledOffRows(); }
    // Those rows as the terminal's scrollback keeps them, oldest first.
    const std::vector<std::string>& scrollback() const { return screen_.scrollback(); }

    // Changes the terminal's size the way a window resize does: the kernel
    // signals SIGWINCH to the program.
    void resize(int rows, int columns);
    void kill(int signal);
    pid_t pid() const { return pid_; }
    bool running();
    // Waits for the program to end, reads what it wrote last, and returns how it ended
    // (Kind::stillRunning if it did not end in time).
    ExitStatus waitExit(std::chrono::milliseconds timeout = defaultTimeout);

    // The terminal's settings before the program started and after it ended.
    const termios& termiosBefore() const { return terminal_.settingsBefore(); }
    std::optional<termios> termiosAfterExit() const { return termiosAfter_; }
    // The terminal's settings as they are now.
    std::optional<termios> termiosNow() const;

    std::size_t bytesReceived() const { return transcript_.size(); }
    std::size_t readCount() const { return readCount_; }
    // When the last read that brought bytes returned, before the emulator
    // took them: the moment they arrived, for timing an answer.
    std::chrono::steady_clock::time_point lastReadTime() const { return lastReadTime_; }
    // Every byte the program wrote to the terminal, in order.
    const std::string& transcript() const { return transcript_; }

private:
    void start(const PtySessionOptions& options);
    bool readOnce(std::chrono::milliseconds wait);  // false when nothing came
    void reap(int waitStatus);

    int startRows_;
    int startColumns_;
    PseudoTerminal terminal_;
    VtermScreen screen_;
    pid_t pid_ = -1;
    bool masterClosed_ = false;
    std::optional<ExitStatus> exitStatus_;
    std::optional<termios> termiosAfter_;
    std::size_t readCount_ = 0;
    std::chrono::steady_clock::time_point lastReadTime_;
    std::string transcript_;
};

}  // namespace kelvodrum::testing
