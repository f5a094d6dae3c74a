#pragma once

// Drives a real program in a pseudo-terminal and reads its screen back through
// libvterm, cell by cell, the way a user's terminal emulator would show it.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace kelvodrum::e2e {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds defaultTimeout = 5s;

// The program under test, as built next to the tests.
std::string kelvodrumBinary();

struct PtySessionOptions {
    std::string program = kelvodrumBinary();
    std::vector<std::string> arguments;  // without argv[0]
    int rows = 25;
    int columns = 80;
    std::string workingDirectory;  // empty: the test's own
    // Added to a small fixed environment (PATH, HOME, TERM and the sanitizer
    // options of the test run); the test's own environment is not passed on.
    std::vector<std::pair<std::string, std::string>> environment;
    // A frozen clock through libfaketime, e.g. "2002-10-05 12:00:00.000".
    std::optional<std::string> faketime;
    std::string timeZone = "UTC";
    // RLIMIT_FSIZE of the child, with SIGXFSZ ignored so a write past it fails.
    std::optional<rlim_t> fileSizeLimit;
    // Run the program as this user and group (root ignores file permissions).
    std::optional<std::pair<uid_t, gid_t>> runAs;
    std::string term = "xterm-256color";
};

// One cell as the terminal shows it. Colours are palette indexes as the
// program selected them, -1 where the terminal's default colour is in use and
// -2 for a direct RGB colour.
struct ScreenCell {
    char32_t glyph = U' ';
    int foreground = -1;
    int background = -1;
    bool bold = false;
};

// The console colour number (BIOS order: 1 blue, 4 red, 14 yellow) of an ANSI
// palette index (1 red, 4 blue, 11 bright yellow). The negative markers of
// ScreenCell stay as they are; an index above 15 has no console colour and
// gives -3.
int biosColour(int ansiIndex);

struct ExitStatus {
    enum class Kind { stillRunning, exited, signaled };
    Kind kind = Kind::stillRunning;
    int code = 0;    // exit code when exited
    int signal = 0;  // signal number when signaled
    bool coreDumped = false;

    static ExitStatus fromWaitStatus(int waitStatus);
    bool exitedWith(int wanted) const { return kind == Kind::exited && code == wanted; }
    // What a shell would print for $?: the exit code, or 128 + the signal.
    int shellStatus() const;
    std::string describe() const;
};

class PtySession {
public:
    explicit PtySession(PtySessionOptions options = {});
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Types bytes on the terminal's keyboard.
    void send(std::string_view bytes);
    // Reads whatever the program writes for the given time and feeds it to the
    // terminal emulator.
    void pump(std::chrono::milliseconds duration);
    // Pumps until the predicate holds (checked after every read) or the time is up.
    ::testing::AssertionResult waitFor(const std::function<bool()>& predicate, std::string_view what,
                                       std::chrono::milliseconds timeout = defaultTimeout);
    // Waits until the cells from row, column on show the UTF-8 text.
    ::testing::AssertionResult waitForText(int row, int column, std::string_view text,
                                           std::chrono::milliseconds timeout = defaultTimeout);
    // Pumps until nothing has arrived for the quiet time (true), or the timeout passed.
    bool waitForQuiet(std::chrono::milliseconds quiet = 200ms,
                      std::chrono::milliseconds timeout = defaultTimeout);
    // Whether the cells from row, column on show the UTF-8 text right now.
    bool showsText(int row, int column, std::string_view text) const;
    // Whether the text stood there at any moment: the transcript is replayed
    // into a fresh terminal of the starting size, byte by byte. Catches a
    // screen that was shown only briefly before the next one replaced it.
    bool everShowed(int row, int column, std::string_view text) const;
    // The whole screen, as screenText() gives it, at the first moment of that
    // replay when the text stood there; nothing if it never did.
    std::optional<std::string> screenWhenFirstShown(int row, int column, std::string_view text) const;
    // Feeds bytes to the terminal emulator as if something else wrote them,
    // e.g. the shell's output after the program ended.
    void emulate(std::string_view bytes);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // Throws std::out_of_range outside the terminal.
    ScreenCell cell(int row, int column) const;
    // The row as UTF-8, every cell one glyph, trailing blanks kept.
    std::string rowText(int row) const;
    // The whole screen as plain text: one line per row, trailing blanks left off.
    std::string screenText() const;
    // The whole screen as text, with row numbers and the cursor, for failure messages.
    std::string screenDump() const;

    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const { return cursorVisible_; }
    int bellCount() const { return bellCount_; }
    // Rows that scrolled off the top of the terminal.
    int scrolledOffRows() const { return scrolledOffRows_; }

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
    const termios& termiosBefore() const { return termiosBefore_; }
    std::optional<termios> termiosAfterExit() const { return termiosAfter_; }

    std::size_t bytesReceived() const { return transcript_.size(); }
    std::size_t readCount() const { return readCount_; }
    // Every byte the program wrote to the terminal, in order.
    const std::string& transcript() const { return transcript_; }

private:
    void start(const PtySessionOptions& options);
    bool readOnce(std::chrono::milliseconds wait);  // false when nothing came
    void reap(int waitStatus);

    friend struct TerminalCallbacks;

    int rows_;
    int columns_;
    int startRows_;
    int startColumns_;
    int master_ = -1;
    pid_t pid_ = -1;
    bool masterClosed_ = false;
    std::optional<ExitStatus> exitStatus_;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursorVisible_ = true;
    int bellCount_ = 0;
    int scrolledOffRows_ = 0;
    termios termiosBefore_{};
    std::optional<termios> termiosAfter_;
    std::size_t readCount_ = 0;
    std::string transcript_;
    std::string unfed_;  // the start of a character whose other bytes are still to come
};

bool sameTerminalSettings(const termios& a, const termios& b);
std::string describeTerminalSettings(const termios& settings);

// The program run with no terminal at all: a new session without a controlling
// terminal, standard input from /dev/null, standard output and error captured.
struct DetachedRun {
    ExitStatus status;
    std::string standardOutput;
    std::string standardError;
};
DetachedRun runWithoutTerminal(const std::string& program,
                               std::chrono::milliseconds timeout = defaultTimeout);

// The UTF-8 form of one code point.
std::string utf8(char32_t codePoint);

}  // namespace kelvodrum::e2e
