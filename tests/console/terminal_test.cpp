#include "console/terminal/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/pty_job.h"
#include "support/vterm_screen.h"

namespace kelvodrum {
namespace {

using namespace std::chrono_literals;
using testing::ExitStatus;
using testing::PtyJob;
using testing::VtermScreen;

constexpr std::uint8_t yellowOnGreen = 14 + 16 * 2;
// What every way out sends once a page with text on row 3 was shown.
constexpr std::string_view handBackAfterRow3 =
    "\x1b[0m\x1b[?7h\x1b[?1036l\x1b[?7;1036r\x1b[?25h\x1b[4;1H\x1b[J";
// A frame that draws a page with its cursor hidden from scratch (the first
// one, or a redraw) ends by hiding the cursor.
constexpr std::string_view endOfFirstFrame = "\x1b[?25l";
constexpr int couldNotOpen = 90;
constexpr int neverEnded = 91;

ScreenPage readyPage(const Terminal& terminal) {
    ScreenPage page(terminal.columns(), terminal.rows(), Cell{32, yellowOnGreen});
    const std::string_view text = "READY";
    for (std::size_t i = 0; i < text.size(); ++i) {
        page.at(3, 5 + static_cast<int>(i)).code = static_cast<std::uint8_t>(text[i]);
    }
    return page;
}

// Opens the terminal in the job as it opens in a UTF-8 terminal emulator (the
// bytes are compared in their UTF-8 form), or with another locale.
std::unique_ptr<Terminal> openTerminal(std::string& error, const char* locale = "C.UTF-8") {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", locale, 1);
    return Terminal::open(error);
}

// The job: opens the terminal, shows a page, then waits for keys as the
// program does, asleep with no timeout, until a signal ends it. Resizes and
// continues must wake it to redraw.
int showPageAndWait() {
    std::string error;
    auto terminal = openTerminal(error);
    if (!terminal) return couldNotOpen;
    terminal->present(readyPage(*terminal));
    for (;;) {
        std::uint8_t buffer[16];
        terminal->readAvailable(buffer, sizeof buffer);
        terminal->waitForInput(std::nullopt);
    }
}

// Waits until the job has shown the whole ready page, after output position `from`.
bool waitForReadyPage(PtyJob& job, std::size_t from = 0) {
    return job.waitForOutput("READY", from) &&
           job.waitForOutput(endOfFirstFrame, job.output().find("READY", from));
}

bool sameMode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

struct WayOut {
    std::string what;
    std::function<void(PtyJob&)> act;
    bool exits;  // true: exit status `value`; false: death by signal `value`
    int value;
};

// Ctrl+\ and every signal whose default action ends the process (signal(7)),
// the real-time ones included, sent from outside.
std::vector<WayOut> waysOut() {
    std::vector<WayOut> ways = {
        {"Ctrl+\\ typed", [](PtyJob& job) { job.type("\x1c"); }, true, 131},
        {"SIGQUIT sent", [](PtyJob& job) { ::kill(job.pid(), SIGQUIT); }, true, 131},
    };
    std::vector<int> signals = {SIGHUP,    SIGINT,  SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                                SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                                SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSYS};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
    for (int signal : signals) {
        ways.push_back({std::string("signal ") + std::to_string(signal) + " (" + ::strsignal(signal) + ")",
                        [signal](PtyJob& job) { ::kill(job.pid(), signal); }, false, signal});
    }
    return ways;
}

TEST(TerminalHandBack, EveryWayOutRestoresTheModeAndSendsTheHandBackBytes) {
    for (const WayOut& way : waysOut()) {
        SCOPED_TRACE(way.what);
        PtyJob job(showPageAndWait);
        const termios before = job.modeBeforeStart();
        ASSERT_TRUE(waitForReadyPage(job));
        EXPECT_FALSE(sameMode(job.mode(), before));
        const std::size_t shown = job.output().size();

        way.act(job);
        const std::optional<ExitStatus> status = job.waitForEnd();
        ASSERT_TRUE(status.has_value());
        if (way.exits) {
            EXPECT_TRUE(status->exitedWith(way.value)) << status->describe();
        } else {
            EXPECT_TRUE(status->killedBy(way.value)) << status->describe();
            EXPECT_FALSE(status->coreDumped);
        }
        EXPECT_TRUE(sameMode(job.mode(), before));
        job.waitForOutput(handBackAfterRow3, shown);
        // The hand-back bytes show the cursor again.
        EXPECT_EQ(job.output().substr(shown), handBackAfterRow3);
    }
}

TEST(TerminalSignals, WritingPastTheFileSizeLimitFailsWithEfbigInsteadOfEndingTheProgram) {
    PtyJob job([] {
        // As a user's ulimit -f leaves it: the limit set, SIGXFSZ at its default.
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{4, 4};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        std::string error;
        auto terminal = openTerminal(error);
        if (!terminal) return couldNotOpen;
        char path[] = "/tmp/terminal_test_fsize.XXXXXX";
        const int fd = ::mkstemp(path);
        if (fd < 0) return 3;
        ::unlink(path);
        const bool fits = ::write(fd, "abcd", 4) == 4;
        const bool failsWithEfbig = ::write(fd, "e", 1) < 0 && errno == EFBIG;
        ::close(fd);
        return fits && failsWithEfbig ? 0 : 1;
    });
    const std::optional<ExitStatus> status = job.waitForEnd();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exitedWith(0)) << status->describe();
}

TEST(TerminalHandBack, ASignalDuringAFrameActsOnlyAfterTheWholeFrameIsWritten) {
    PtyJob job([] {
        std::string error;
        auto terminal = openTerminal(error);
        if (!terminal) return couldNotOpen;
        ScreenPage page(terminal->columns(), terminal->rows(), Cell{'A', yellowOnGreen});
        const auto deadline = terminal->now() + 10s;
        while (terminal->now() < deadline) {
            // Every cell changes in every frame: A everywhere, then B everywhere.
            const std::uint8_t next = page.at(1, 1).code == 'A' ? 'B' : 'A';
            for (Cell& cell : page.cells) cell.code = next;
            terminal->present(page);
        }
        return neverEnded;
    });
    ASSERT_TRUE(job.waitForOutput("BBBB"));
    ::kill(job.pid(), SIGTERM);
    ASSERT_TRUE(job.waitForEnd().has_value());
    const std::string_view handBackStart = "\x1b[0m\x1b[?7h";
    ASSERT_TRUE(job.waitForOutput(handBackStart));

    // Everything before the hand-back shows one whole frame: a frame cut by the
    // signal would leave cells of both letters.
    VtermScreen screen(25, 80);
    screen.feed(std::string_view(job.output()).substr(0, job.output().rfind(handBackStart)));
    const char32_t letter = screen.glyph(1, 1);
    ASSERT_TRUE(letter == U'A' || letter == U'B');
    int otherLetters = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) otherLetters += screen.glyph(row, column) != letter;
    }
    EXPECT_EQ(otherLetters, 0);
}

TEST(TerminalHandBack, ClosingTheTerminalRestoresTheModeAndLeavesTheLastScreen) {
    PtyJob job([] {
        std::string error;
        auto terminal = openTerminal(error);
        if (!terminal) return couldNotOpen;
        terminal->present(readyPage(*terminal));
        return 0;
    });
    const termios before = job.modeBeforeStart();
    const std::optional<ExitStatus> status = job.waitForEnd();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exitedWith(0)) << status->describe();
    EXPECT_TRUE(sameMode(job.mode(), before));
    job.waitForOutput(handBackAfterRow3);
    EXPECT_TRUE(job.output().ends_with(handBackAfterRow3));

    VtermScreen screen(25, 80);
    screen.feed(job.output());
    EXPECT_EQ(screen.glyph(3, 5), U'R');
    EXPECT_EQ(screen.background(3, 5), 2);
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_TRUE(screen.cursorVisible());
}

TEST(TerminalHandBack, AHangUpEndsTheProgramAtOnceAsSighupDoes) {
    PtyJob job(showPageAndWait);
    ASSERT_TRUE(waitForReadyPage(job));
    job.hangUp();
    const std::optional<ExitStatus> status = job.waitForEnd(2s);
    ASSERT_TRUE(status.has_value()) << "the program kept running without its terminal";
    EXPECT_TRUE(status->killedBy(SIGHUP)) << status->describe();
}

TEST(TerminalKeyboard, KeysArriveAsTheirBytesWithoutEchoAndCtrlCIsAKey) {
    PtyJob job([] {
        std::string error;
        auto terminal = openTerminal(error);
        if (!terminal) return couldNotOpen;
        terminal->present(readyPage(*terminal));
        std::string keys;
        const auto deadline = terminal->now() + 5s;
        while (keys.size() < 6 && terminal->now() < deadline) {
            std::uint8_t buffer[16];
            const std::size_t count = terminal->readAvailable(buffer, sizeof buffer);
            keys.append(reinterpret_cast<const char*>(buffer), count);
            terminal->waitForInput(1ms);
        }
        return keys == "\x03\r\n\x13\x11\x16" ? 0 : 1;
    });
    ASSERT_TRUE(waitForReadyPage(job));
    const termios mode = job.mode();
    EXPECT_EQ(mode.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_EQ(mode.c_iflag & (ICRNL | INLCR | IXON), 0u);
    EXPECT_NE(mode.c_lflag & ISIG, 0u);
    EXPECT_EQ(mode.c_cc[VQUIT], 0x1C);
    const std::size_t shown = job.output().size();

    job.type("\x03\r\n\x13\x11\x16");
    const std::optional<ExitStatus> status = job.waitForEnd();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exitedWith(0)) << status->describe();
    job.waitForOutput(handBackAfterRow3, shown);
    EXPECT_EQ(job.output().substr(shown), handBackAfterRow3) << "the keys were echoed";
}

TEST(TerminalStop, SuspendHandsTheTerminalBackAndSigcontTakesItAgainAndRedraws) {
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "Ctrl+Z typed" : "SIGTSTP sent");
        PtyJob job(showPageAndWait);
        const termios before = job.modeBeforeStart();
        ASSERT_TRUE(waitForReadyPage(job));
        EXPECT_EQ(job.mode().c_cc[VSUSP], before.c_cc[VSUSP]);
        const std::size_t shown = job.output().size();

        if (typed) {
            job.type("\x1a");
        } else {
            ::kill(job.pid(), SIGTSTP);
        }
        ASSERT_TRUE(job.waitForStop());
        EXPECT_TRUE(sameMode(job.mode(), before));
        job.waitForOutput(handBackAfterRow3, shown);
        EXPECT_EQ(job.output().substr(shown), handBackAfterRow3);

        const std::size_t stopped = job.output().size();
        ::kill(job.pid(), SIGCONT);
        ASSERT_TRUE(waitForReadyPage(job, stopped));
        EXPECT_FALSE(sameMode(job.mode(), before));
        EXPECT_EQ((job.mode().c_lflag & ECHO), 0u);

        VtermScreen screen(25, 80);
        screen.feed("shell output while the program was stopped\r\n");
        screen.feed(job.output().substr(stopped));
        EXPECT_EQ(screen.glyph(1, 1), U' ');
        EXPECT_EQ(screen.background(1, 1), 2);
        EXPECT_EQ(screen.glyph(3, 5), U'R');

        ::kill(job.pid(), SIGTERM);
        EXPECT_TRUE(job.waitForEnd().has_value());
    }
}

// A parent without job control ignores SIGTSTP for its child: the suspend
// key then does nothing, and the page stays as it is.
TEST(TerminalStop, SuspendIgnoredAtStartUpStaysIgnored) {
    PtyJob job([] {
        ::signal(SIGTSTP, SIG_IGN);
        return showPageAndWait();
    });
    ASSERT_TRUE(waitForReadyPage(job));
    const std::size_t shown = job.output().size();
    job.type("\x1a");
    EXPECT_FALSE(job.waitForStop(300ms));
    EXPECT_EQ(job.output().size(), shown);
    ::kill(job.pid(), SIGTERM);
    const std::optional<ExitStatus> status = job.waitForEnd();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->killedBy(SIGTERM)) << status->describe();
}

TEST(TerminalResize, ANewSizeRedrawsTheWholePage) {
    PtyJob job(showPageAndWait, 25, 80);
    ASSERT_TRUE(waitForReadyPage(job));
    const std::size_t shown = job.output().size();

    job.resize(30, 100);
    ASSERT_TRUE(waitForReadyPage(job, shown));
    VtermScreen screen(30, 100);
    screen.feed("\x1b[41mstale bytes");
    screen.feed(job.output().substr(shown));
    EXPECT_EQ(screen.glyph(3, 5), U'R');
    EXPECT_EQ(screen.glyph(1, 1), U' ');
    EXPECT_EQ(screen.background(1, 1), 2);
    EXPECT_EQ(screen.background(25, 80), 2);
    // Beyond the page, which keeps its size, the page's colours.
    EXPECT_EQ(screen.glyph(30, 100), U'\0');
    EXPECT_EQ(screen.background(30, 100), 2);
    EXPECT_EQ(screen.background(1, 100), 2);
}

// While the terminal is too small the program goes on drawing its page: the
// terminal shows the notice alone, and nothing more is written until the
// terminal is large enough, when the latest page comes back whole.
TEST(TerminalResize, ATerminalTooSmallShowsTheNoticeUntilItIsLargeEnough) {
    PtyJob job(
        [] {
            std::string error;
            auto terminal = openTerminal(error);
            if (!terminal) return couldNotOpen;
            if (terminal->rows() != 24 || terminal->columns() != 80) return 2;
            ScreenPage page = readyPage(*terminal);
            terminal->present(page);
            page.at(3, 5).code = 'S';
            page.at(24, 80).attribute = 0 + 16 * 14;  // a different bottom-right cell changes the margin
            terminal->present(page);
            const std::string_view marker = "|presented|";
            ::write(STDOUT_FILENO, marker.data(), marker.size());
            for (;;) {
                std::uint8_t buffer[16];
                terminal->readAvailable(buffer, sizeof buffer);
                terminal->waitForInput(std::nullopt);
            }
        },
        20, 60);
    ASSERT_TRUE(job.waitForOutput("|presented|"));
    const std::string& output = job.output();
    const std::size_t marker = output.find("|presented|");
    VtermScreen small(20, 60);
    small.feed(output.substr(0, marker));
    EXPECT_TRUE(small.showsText(10, 18, "This terminal is 60 x 20."));
    EXPECT_EQ(small.background(1, 1), 2);
    EXPECT_EQ(small.foreground(10, 18), 11);  // yellow, ANSI bright yellow
    EXPECT_FALSE(small.cursorVisible());
    // The notice went out once; the second page changed nothing on the terminal.
    EXPECT_EQ(output.find("Kelvodrum needs"), output.rfind("Kelvodrum needs"));

    job.resize(25, 90);
    ASSERT_TRUE(job.waitForOutput("S", marker));
    ASSERT_TRUE(job.waitForOutput(endOfFirstFrame, output.find("S", marker)));
    VtermScreen large(25, 90);
    large.feed(output.substr(marker + 11));
    EXPECT_EQ(large.glyph(3, 5), U'S');
    EXPECT_EQ(large.glyph(3, 6), U'E');
    EXPECT_EQ(large.glyph(10, 18), U' ');
    EXPECT_EQ(large.background(24, 80), 11);
    EXPECT_EQ(large.background(25, 90), 11);  // beyond the page, in its bottom-right colours

    ::kill(job.pid(), SIGTERM);
    EXPECT_TRUE(job.waitForEnd().has_value());
}

TEST(TerminalGlyphs, InACLocaleOnlySevenBitBytesReachTheTerminal) {
    PtyJob job([] {
        std::string error;
        auto terminal = openTerminal(error, "C");
        if (!terminal) return couldNotOpen;
        ScreenPage page = readyPage(*terminal);
        const std::string_view frame = "\xC9\xCD\xBB \xF8 q";
        for (std::size_t i = 0; i < frame.size(); ++i) {
            page.at(3, 20 + static_cast<int>(i)).code = static_cast<std::uint8_t>(frame[i]);
        }
        terminal->present(page);
        terminal->alert();
        return 0;
    });
    const std::optional<ExitStatus> status = job.waitForEnd();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exitedWith(0)) << status->describe();
    job.waitForOutput(handBackAfterRow3);
    const std::string& output = job.output();
    for (std::size_t i = 0; i < output.size(); ++i) {
        ASSERT_LT(static_cast<unsigned char>(output[i]), 0x80) << "at " << i;
    }
    // The bell and the hand-back find the terminal in ASCII, and the hand-back
    // selects it once more in case the program ended halfway through a frame.
    ASSERT_TRUE(output.ends_with("\a\x1b(B" + std::string(handBackAfterRow3)));
    const std::string_view frame(output.data(), output.rfind('\a'));
    EXPECT_LT(frame.rfind("\x1b(0"), frame.rfind("\x1b(B"));

    VtermScreen screen(25, 80, VtermScreen::Decoding::singleByte);
    screen.feed(output);
    const std::u32string shown = {0x250C, 0x2500, 0x2510, U' ', U'o', U' ', U'q'};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(screen.glyph(3, 20 + static_cast<int>(i)), shown[i]) << "column " << 20 + i;
    }
    EXPECT_EQ(screen.glyph(3, 5), U'R');
}

TEST(TerminalOpen, ADumbTerminalFailsWithOneClearLineAndIsLeftAlone) {
    PtyJob job([] {
        ::setenv("TERM", "dumb", 1);
        std::string error;
        const bool opened = Terminal::open(error) != nullptr;
        return !opened &&
                       error ==
                           "kelvodrum needs a terminal: TERM is dumb, a terminal that cannot place the cursor"
                   ? 0
                   : 1;
    });
    const std::optional<ExitStatus> status = job.waitForEnd();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(status->exitedWith(0)) << status->describe();
    EXPECT_EQ(job.output(), "");
    EXPECT_TRUE(sameMode(job.mode(), job.modeBeforeStart()));
}

TEST(TerminalOpen, WithoutAnyTerminalItFailsWithOneClearLine) {
    const int result = testing::runInChild([] {
        ::setsid();  // no controlling terminal, so no /dev/tty
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null, fd);
        std::string error;
        const bool opened = Terminal::open(error) != nullptr;
        return !opened && error ==
                              "kelvodrum needs a terminal: no terminal found on standard output, "
                              "standard error or /dev/tty"
                   ? 0
                   : 1;
    });
    EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace kelvodrum
