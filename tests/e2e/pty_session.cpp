/*
 * Runs a program on a fresh pseudo-terminal and feeds everything it writes into a libvterm screen,
 * so tests can send keystrokes, wait for text at a position, inspect cells, colours and the
 * cursor, resize, signal the program and collect its exit status. readOnce is the only reader of
 * the terminal's master side: each chunk goes into the raw transcript and, minus any unfinished
 * UTF-8 tail kept in unfed_, into the emulator. The waiting helpers are loops of readOnce under a
 * deadline, and running() and waitExit() reap the child through reap(), which drains the remaining
 * output and records the final terminal settings. runWithoutTerminal is the pipe-based counterpart
 * for a program started with no controlling terminal.
 */
#include "e2e/pty_session.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace kelvodrum::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Path given at build time; it is preloaded into the child only when a faked clock is requested.
constexpr const char* fakeTimeLibrary = KELVODRUM_FAKETIME_LIBRARY;

// Clamped at zero because poll treats a negative timeout as waiting forever; zero makes it return
// at once.
std::chrono::milliseconds remainingUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left < 0ms ? 0ms : left;
}

// Decodes by lead byte alone and does not check the continuation bytes. Example: "é" is C3 A9;
// 0xC3 needs one extra byte, keeps 0xC3 & 0x1F = 0x03, then (0x03 << 6) | 0x29 gives 0xE9. A
// sequence cut off at the end of the text keeps only the bytes present.
std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? lead : lead & (0x3Fu >> extra);
        for (std::size_t k = 1; k <= extra && i + k < text.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// How many leading bytes of the data end on a whole UTF-8 sequence: libvterm
// 0.1.4 garbles a character whose bytes arrive in two separate writes, so an
// unfinished one is held back until the rest has been read.
std::size_t wholeUtf8Prefix(std::string_view data) {
    // Walks back over at most three trailing continuation bytes looking for a lead byte. Example:
    // data ending E2 82 sees 0x82 (continuation), then 0xE2 needing 3 bytes with only 2 present,
    // so the last 2 bytes are held back.
    for (std::size_t back = 1; back <= 3 && back <= data.size(); ++back) {
        auto byte = static_cast<unsigned char>(data[data.size() - back]);
        if (byte < 0x80) return data.size();
        if (byte >= 0xC0) {
            std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            return back < needed ? data.size() - back : data.size();
        }
    }
    return data.size();
}

// argv and envp built before fork(), so the child allocates nothing.
struct ExecStrings {
    // The pointers refer into these strings, so the object must stay alive and unmodified until
    // execve has used them.
    std::vector<std::string> storage;
    std::vector<char*> pointers;

    explicit ExecStrings(std::vector<std::string> strings) : storage(std::move(strings)) {
        for (auto& s : storage) pointers.push_back(s.data());
        // execve needs the null entry that ends each array.
        pointers.push_back(nullptr);
    }
};

// The emulated terminal answers nothing: replies to queries are dropped.
void discardAnswer(const char*, std::size_t, void*) {}

std::string withoutTrailingBlanks(std::string line) {
    // An all-blank line gives npos + 1, which wraps to zero and empties it.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// Starts from a small fixed environment rather than the test's own, passes sanitizer settings
// through, and appends the caller's extra variables after all the defaults.
std::vector<std::string> childEnvironment(const PtySessionOptions& options) {
    std::vector<std::string> env = {"PATH=/usr/local/bin:/usr/bin:/bin", "HOME=/", "TERM=" + options.term,
                                    "TZ=" + options.timeZone};
    std::string asanOptions;
    if (const char* value = std::getenv("ASAN_OPTIONS")) asanOptions = value;
    if (options.faketime) {
        env.push_back(std::string("LD_PRELOAD=") + fakeTimeLibrary);
        env.push_back("FAKETIME=" + *options.faketime);
        // Only wall-clock time is faked, so the monotonic clock keeps real time.
        env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
        // A sanitized program insists on its runtime coming first otherwise.
        asanOptions += (asanOptions.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
    }
    if (!asanOptions.empty()) env.push_back("ASAN_OPTIONS=" + asanOptions);
    for (const char* name : {"UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    // Added last, after the defaults and sanitizer entries.
    for (const auto& [name, value] : options.environment) env.push_back(name + "=" + value);
    return env;
}

// In the child after fork(): only async-signal-safe calls from here on.
[[noreturn]] void failInChild(const char* step) {
    // Read first, before the writes below can change errno.
    const char* reason = std::strerror(errno);
    for (const char* part : {"pty_session: ", step, ": ", reason, "\n"}) {
        ssize_t ignored = write(STDERR_FILENO, part, std::strlen(part));
        (void)ignored;
    }
    // _exit skips atexit handlers and stdio flushing copied from the parent; 127 is the status
    // shells use when a command cannot be run.
    _exit(127);
}

// Dispositions and the signal mask survive fork and execve, so whatever the test process set up is
// undone before the program starts.
void resetSignals(bool ignoreFileSizeSignal) {
    for (int sig = 1; sig < NSIG; ++sig) {
        // SIGKILL and SIGSTOP cannot have their disposition changed.
        if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
    }
    // With a file-size limit, an ignored SIGXFSZ makes an oversized write fail with EFBIG instead
    // of killing the program.
    if (ignoreFileSizeSignal) signal(SIGXFSZ, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

// Empty when no binary path was configured at build time.
std::string kelvodrumBinary() {
#ifdef KELVODRUM_BINARY
    return KELVODRUM_BINARY;
#else
    return {};
#endif
}

int biosColour(int ansiIndex) {
    // ANSI order: black red green yellow blue magenta cyan white.
    static constexpr int biosOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // Bright indices 8 to 15 map like their dark partners plus 8: ANSI 1 (red) gives 4, ANSI 9
    // gives 12. A negative index is returned unchanged and one above 15 gives -3.
    if (ansiIndex < 0 || ansiIndex > 15) return ansiIndex < 0 ? ansiIndex : -3;
    return biosOfAnsi[ansiIndex % 8] + (ansiIndex >= 8 ? 8 : 0);
}

// A status that is neither a normal exit nor a signal death (such as a stop) leaves the
// default-constructed value.
ExitStatus ExitStatus::fromWaitStatus(int waitStatus) {
    ExitStatus status;
    if (WIFEXITED(waitStatus)) {
        status.kind = Kind::exited;
        status.code = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        status.kind = Kind::signaled;
        status.signal = WTERMSIG(waitStatus);
        status.coreDumped = WCOREDUMP(waitStatus);
    }
    return status;
}

// Follows the shell's rule for deaths by signal: SIGKILL (9) gives 137; a program still running
// gives -1.
int ExitStatus::shellStatus() const {
    switch (kind) {
        case Kind::exited:
            return code;
        case Kind::signaled:
            return 128 + signal;
        case Kind::stillRunning:
            break;
    }
    return -1;
}

std::string ExitStatus::describe() const {
    switch (kind) {
        case Kind::exited:
            return "exited with status " + std::to_string(code);
        case Kind::signaled:
            return std::string("killed by signal ") + std::to_string(signal) + " (" + strsignal(signal) +
                   ")" + (coreDumped ? ", core dumped" : "");
        case Kind::stillRunning:
            break;
    }
    return "still running";
}

struct TerminalCallbacks {
    // Returning 1 tells libvterm the event was handled.
    static int bell(void* user) {
        ++static_cast<PtySession*>(user)->bellCount_;
        return 1;
    }
    static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<PtySession*>(user)->cursorVisible_ = value->boolean;
        return 1;
    }
    // Counts each row the screen scrolls off its top edge.
    static int pushLine(int, const VTermScreenCell*, void* user) {
        ++static_cast<PtySession*>(user)->scrolledOffRows_;
        return 1;
    }
};

PtySession::PtySession(PtySessionOptions options)
    : rows_(options.rows),
      columns_(options.columns),
      startRows_(options.rows),
      startColumns_(options.columns) {
    // The emulator starts at the same size the terminal is opened with in start(), so both agree
    // from the first byte.
    vterm_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, &discardAnswer, nullptr);
    screen_ = vterm_obtain_screen(vterm_);
    // Static so the table outlives every session; this session is passed as the user pointer each
    // callback casts back.
    static const VTermScreenCallbacks callbacks = {
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = &TerminalCallbacks::setTermProp,
        .bell = &TerminalCallbacks::bell,
        .resize = nullptr,
        .sb_pushline = &TerminalCallbacks::pushLine,
        .sb_popline = nullptr,
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
    // Started last, once the emulator is ready to take output.
    start(options);
}

PtySession::~PtySession() {
    // A child not yet reaped is killed and waited for, so no zombie outlives the session.
    if (pid_ > 0 && !exitStatus_) {
        ::kill(pid_, SIGKILL);
        int waitStatus = 0;
        // Retried only when a signal interrupts the wait.
        while (waitpid(pid_, &waitStatus, 0) < 0 && errno == EINTR) {
        }
    }
    if (master_ >= 0) close(master_);
    vterm_free(vterm_);
}

void PtySession::start(const PtySessionOptions& options) {
    std::vector<std::string> argv = {options.program};
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    ExecStrings args(std::move(argv));
    ExecStrings env(childEnvironment(options));

    // The window size is set when the terminal is created, so the program reads the right size
    // from its first query.
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
        throw std::system_error(errno, std::generic_category(), "openpty");
    }
    // Nothing has touched the new terminal yet: these are the settings the
    // program finds and must hand back.
    tcgetattr(slave, &termiosBefore_);
    // Closed in the child at exec, so the program never holds the master side itself.
    fcntl(master_, F_SETFD, FD_CLOEXEC);

    // Both argument and environment arrays are already built, so the child only makes system
    // calls.
    pid_ = fork();
    if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (pid_ == 0) {
        // Makes the slave side the child's controlling terminal and its stdin, stdout and stderr
        // in a new session.
        if (login_tty(slave) != 0) failInChild("login_tty");
        resetSignals(options.fileSizeLimit.has_value());
        if (options.fileSizeLimit) {
            // Soft and hard limits are equal, so the program cannot raise its own limit.
            rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) failInChild("setrlimit");
        }
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
            failInChild("chdir");
        }
        if (options.runAs) {
            // Groups are dropped and the gid set before setuid, because once the uid is dropped
            // the process may no longer change them.
            if (setgroups(0, nullptr) != 0 || setgid(options.runAs->second) != 0 ||
                setuid(options.runAs->first) != 0) {
                failInChild("dropping privileges");
            }
        }
        // The first argument is used as the path as given, with no PATH search.
        execve(args.pointers[0], args.pointers.data(), env.pointers.data());
        failInChild("execve");
    }
    // Once the parent's copy is closed, the master reports end of data or EIO when the program and
    // anything it started have all closed the slave.
    close(slave);
}

void PtySession::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // Writes may be partial; the loop resends the remainder until all of it is written.
        ssize_t written = write(master_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            throw std::system_error(errno, std::generic_category(), "writing to the terminal");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Waits up to the given time for one chunk; returns true only when bytes were read, even if all of
// them are held back as an unfinished character.
bool PtySession::readOnce(std::chrono::milliseconds wait) {
    if (masterClosed_) return false;
    pollfd fd{master_, POLLIN, 0};
    int ready = poll(&fd, 1, static_cast<int>(wait.count()));
    // A timeout or a failed poll both count as nothing read.
    if (ready <= 0) return false;
    char buffer[65536];
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got < 0) {
        // EIO: every holder of the terminal's other side is gone.
        if (errno != EINTR && errno != EAGAIN) masterClosed_ = true;
        return false;
    }
    if (got == 0) {
        masterClosed_ = true;
        return false;
    }
    ++readCount_;
    // The transcript keeps the raw bytes, including any unfinished tail, for screenWhenFirstShown
    // to replay.
    transcript_.append(buffer, static_cast<std::size_t>(got));
    unfed_.append(buffer, static_cast<std::size_t>(got));
    std::size_t whole = wholeUtf8Prefix(unfed_);
    // Only whole characters reach the emulator; the rest stays in unfed_ and is joined by the next
    // chunk.
    vterm_input_write(vterm_, unfed_.data(), whole);
    unfed_.erase(0, whole);
    return true;
}

void PtySession::pump(std::chrono::milliseconds duration) {
    auto deadline = Clock::now() + duration;
    // Reads at least once, even for a zero duration.
    do {
        readOnce(remainingUntil(deadline));
    } while (Clock::now() < deadline && !masterClosed_);
}

::testing::AssertionResult PtySession::waitFor(const std::function<bool()>& predicate, std::string_view what,
                                               std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    // The predicate is checked before any read, so a condition already true succeeds without
    // waiting.
    while (!predicate()) {
        if (Clock::now() >= deadline) {
            return ::testing::AssertionFailure()
                   << "timed out after " << timeout.count() << " ms waiting for " << what << "\n"
                   << screenDump();
        }
        if (masterClosed_) {
            // Nothing more will arrive; a last look is all there is.
            if (predicate()) break;
            return ::testing::AssertionFailure() << "the program closed the terminal before " << what << "\n"
                                                 << screenDump();
        }
        // Reads in slices of at most 50 ms so the deadline and closure are checked often.
        readOnce(std::min<std::chrono::milliseconds>(remainingUntil(deadline), 50ms));
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PtySession::waitForText(int row, int column, std::string_view text,
                                                   std::chrono::milliseconds timeout) {
    std::ostringstream what;
    what << "\"" << text << "\" at row " << row << ", column " << column;
    // The lambda captures by reference, which holds because waitFor finishes before this call
    // returns.
    return waitFor([&] { return showsText(row, column, text); }, what.str(), timeout);
}

bool PtySession::showsText(int row, int column, std::string_view text) const {
    std::u32string glyphs = decodeUtf8(text);
    // The whole text must fit on the row: at column 78 on an 80-column screen, three glyphs end at
    // 78 + 3 - 1 = 80 and are checked.
    if (row < 1 || row > rows_ || column < 1 || column + static_cast<int>(glyphs.size()) - 1 > columns_) {
        return false;
    }
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (cell(row, column + static_cast<int>(i)).glyph != glyphs[i]) return false;
    }
    return true;
}

bool PtySession::waitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    // Example: a 1000 ms timeout with 300 ms quiet keeps trying while at least 300 ms remain and
    // reports false once less is left, though output never stopped.
    while (remainingUntil(deadline) >= quiet) {
        // Nothing for the whole quiet time, or the terminal closed: all is in.
        if (!readOnce(quiet)) return true;
    }
    return false;
}

bool PtySession::everShowed(int row, int column, std::string_view text) const {
    return screenWhenFirstShown(row, column, text).has_value();
}

// Replays the transcript into a fresh emulator of the starting size, so a later resize() is not
// reflected, and returns the trimmed screen text at the first moment the text appeared.
std::optional<std::string> PtySession::screenWhenFirstShown(int row, int column,
                                                            std::string_view text) const {
    std::u32string glyphs = decodeUtf8(text);
    if (row < 1 || row > startRows_ || column < 1 ||
        column + static_cast<int>(glyphs.size()) - 1 > startColumns_) {
        return std::nullopt;
    }
    std::unique_ptr<VTerm, void (*)(VTerm*)> replay(vterm_new(startRows_, startColumns_), &vterm_free);
    vterm_set_utf8(replay.get(), 1);
    vterm_output_set_callback(replay.get(), &discardAnswer, nullptr);
    VTermScreen* screen = vterm_obtain_screen(replay.get());
    vterm_screen_reset(screen, 1);
    auto glyphAt = [&](int r, int c) {
        VTermScreenCell raw{};
        vterm_screen_get_cell(screen, VTermPos{r - 1, c - 1}, &raw);
        // An empty cell reads as a space, as in cell().
        return raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
    };
    auto showing = [&] {
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (glyphAt(row, column + static_cast<int>(i)) != glyphs[i]) return false;
        }
        return true;
    };
    auto screenText = [&] {
        std::string out;
        for (int r = 1; r <= startRows_; ++r) {
            std::string line;
            for (int c = 1; c <= startColumns_; ++c) line += utf8(glyphAt(r, c));
            out += withoutTrailingBlanks(std::move(line)) + "\n";
        }
        return out;
    };
    // One character (or one byte of a control sequence) at a time.
    std::string_view rest = transcript_;
    while (!rest.empty()) {
        std::size_t length = 1;
        while (length < rest.size() && wholeUtf8Prefix(rest.substr(0, length)) < length) ++length;
        vterm_input_write(replay.get(), rest.data(), length);
        rest.remove_prefix(length);
        if (showing()) return screenText();
    }
    return std::nullopt;
}

// Goes straight to the emulator, bypassing both the transcript and the held-back tail, so replays
// never see these bytes.
void PtySession::emulate(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

ScreenCell PtySession::cell(int row, int column) const {
    if (row < 1 || row > rows_ || column < 1 || column > columns_) {
        throw std::out_of_range("cell " + std::to_string(row) + "," + std::to_string(column) +
                                " is outside the terminal");
    }
    VTermScreenCell raw{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
    // -1 for the default colour, the palette index for an indexed colour, -2 for any other colour.
    auto colourOf = [](const VTermColor& colour, bool isDefault) {
        if (isDefault) return -1;
        if (VTERM_COLOR_IS_INDEXED(&colour)) return static_cast<int>(colour.indexed.idx);
        return -2;
    };
    ScreenCell cell;
    // Only the first code point of the cell is kept; an empty cell reads as a space.
    cell.glyph = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
    cell.foreground = colourOf(raw.fg, VTERM_COLOR_IS_DEFAULT_FG(&raw.fg));
    cell.background = colourOf(raw.bg, VTERM_COLOR_IS_DEFAULT_BG(&raw.bg));
    cell.bold = raw.attrs.bold != 0;
    return cell;
}

std::string PtySession::rowText(int row) const {
    std::string text;
    // Full width, trailing blanks included, unlike screenText.
    for (int column = 1; column <= columns_; ++column) text += utf8(cell(row, column).glyph);
    return text;
}

std::string PtySession::screenText() const {
    std::string out;
    for (int row = 1; row <= rows_; ++row) out += withoutTrailingBlanks(rowText(row)) + "\n";
    return out;
}

std::string PtySession::screenDump() const {
    std::ostringstream out;
    out << "screen " << columns_ << "x" << rows_ << ", cursor at row " << cursorRow() << ", column "
        << cursorColumn() << (cursorVisible_ ? " (visible)" : " (hidden)") << ", " << bellCount_
        << " bell(s), " << transcript_.size() << " bytes received\n";
    for (int row = 1; row <= rows_; ++row) {
        // Row numbers below 10 get a leading space so the bars line up.
        out << (row < 10 ? " " : "") << row << " |" << rowText(row) << "|\n";
    }
    if (exitStatus_) out << "program " << exitStatus_->describe() << "\n";
    return out.str();
}

int PtySession::cursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
    // libvterm counts from zero; this class counts rows and columns from 1.
    return pos.row + 1;
}

int PtySession::cursorColumn() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
    return pos.col + 1;
}

// Updates the emulator and the kernel's window size; the kernel then sends SIGWINCH to the
// terminal's foreground process group. The starting size used by replays stays as it was.
void PtySession::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vterm_, rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) {
        throw std::system_error(errno, std::generic_category(), "TIOCSWINSZ");
    }
}

void PtySession::kill(int signal) {
    // Does nothing once the child is reaped, so a reused process id is never signalled.
    if (pid_ > 0 && !exitStatus_) ::kill(pid_, signal);
}

void PtySession::reap(int waitStatus) {
    exitStatus_ = ExitStatus::fromWaitStatus(waitStatus);
    // Read what the program wrote before it ended; stop at the end of the
    // terminal's data or when something else still holds it and stays quiet.
    while (readOnce(200ms)) {
    }
    termios after{};
    // Read through the master side; the earlier recorded value is left alone if the call fails.
    if (tcgetattr(master_, &after) == 0) termiosAfter_ = after;
}

bool PtySession::running() {
    if (exitStatus_) return false;
    int waitStatus = 0;
    // Only a return equal to the child's id counts as an exit; anything else leaves it running.
    if (waitpid(pid_, &waitStatus, WNOHANG) == pid_) {
        reap(waitStatus);
        return false;
    }
    return true;
}

ExitStatus PtySession::waitExit(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (running()) {
        // A timeout returns a default-constructed status and leaves the child running.
        if (Clock::now() >= deadline) return ExitStatus{};
        // Keep reading: a program blocked on a full terminal never ends.
        if (masterClosed_) {
            // A closed master makes readOnce return at once, so a short sleep keeps the loop from
            // spinning.
            usleep(1000);
        } else {
            readOnce(std::min<std::chrono::milliseconds>(remainingUntil(deadline), 10ms));
        }
    }
    return *exitStatus_;
}

// Compares the four flag words, every control character and both speeds; no other member of
// termios is compared.
bool sameTerminalSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string describeTerminalSettings(const termios& settings) {
    std::ostringstream out;
    // std::hex stays in effect, so the control characters below are also printed in hexadecimal,
    // without a prefix.
    out << std::hex << "iflag=0x" << settings.c_iflag << " oflag=0x" << settings.c_oflag << " cflag=0x"
        << settings.c_cflag << " lflag=0x" << settings.c_lflag << " cc=";
    for (cc_t c : settings.c_cc) out << static_cast<int>(c) << ",";
    return out.str();
}

DetachedRun runWithoutTerminal(const std::string& program, std::chrono::milliseconds timeout) {
    // Uses the default options' environment and no terminal at all.
    ExecStrings args({program});
    PtySessionOptions defaults;
    ExecStrings env(childEnvironment(defaults));
    int out[2];
    int err[2];
    // O_CLOEXEC closes the original pipe ends at exec; the copies made by dup2 do not inherit the
    // flag and stay open.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe");
    }
    pid_t pid = fork();
    if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (pid == 0) {
        resetSignals(false);
        // A new session has no controlling terminal, which is the situation this helper creates.
        if (setsid() < 0) failInChild("setsid");
        int devNull = open("/dev/null", O_RDONLY);
        if (devNull < 0 || dup2(devNull, STDIN_FILENO) < 0 || dup2(out[1], STDOUT_FILENO) < 0 ||
            dup2(err[1], STDERR_FILENO) < 0) {
            failInChild("redirecting");
        }
        execve(args.pointers[0], args.pointers.data(), env.pointers.data());
        failInChild("execve");
    }
    // The parent drops its write ends so each pipe reports end of data once the program's copies
    // are closed.
    close(out[1]);
    close(err[1]);

    DetachedRun run;
    auto deadline = Clock::now() + timeout;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.standardOutput, &run.standardError};
    int open = 2;
    while (open > 0 && Clock::now() < deadline) {
        // A timeout or interrupted poll just rechecks the loop condition.
        if (poll(fds, 2, static_cast<int>(remainingUntil(deadline).count())) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // Entries set to -1 are closed; poll also skips them.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& fd : fds) {
        if (fd.fd >= 0) close(fd.fd);
    }
    int waitStatus = 0;
    pid_t reaped = 0;
    while ((reaped = waitpid(pid, &waitStatus, WNOHANG)) == 0 && Clock::now() < deadline) usleep(1000);
    if (reaped == pid) {
        run.status = ExitStatus::fromWaitStatus(waitStatus);
    } else {
        ::kill(pid, SIGKILL);
        waitpid(pid, &waitStatus, 0);
    }
    return run;
}

// Example: 0xE9 becomes 0xC0 | 0x03 = C3 and 0x80 | 0x29 = A9.
std::string utf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace kelvodrum::e2e
