#include "console/terminal/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/terminal/size_notice.h"
#include "console/terminal/terminal_modes.h"
#include "console/terminal/terminal_signals.h"

namespace kelvodrum {
namespace {

constexpr std::string_view bell = "\a";

int openTerminal(const char* path, int flags) { return ::open(path, flags | O_NOCTTY | O_CLOEXEC); }

std::string needsTerminal(std::string_view why) { return "kelvodrum needs a terminal: " + std::string(why); }

std::string_view terminalType() {
    const char* term = std::getenv("TERM");
    return term != nullptr ? term : "";
}

ColourDepth colourDepth() { return colourDepthForTerminalType(terminalType()); }

}  // namespace

std::unique_ptr<Terminal> Terminal::open(std::string& error) {
    // A dumb terminal prints lines and cannot place the cursor. An unset or
    // empty TERM says nothing about the terminal (a clean environment, a
    // service manager) and is taken as one that can, as every terminal
    // emulator in use does.
    if (terminalType() == "dumb") {
        error = needsTerminal("TERM is dumb, a terminal that cannot place the cursor");
        return nullptr;
    }
    Descriptors descriptors;
    if (::isatty(STDOUT_FILENO)) {
        descriptors.screen = STDOUT_FILENO;
    } else if (::isatty(STDERR_FILENO)) {
        descriptors.screen = STDERR_FILENO;
    }
    // The keyboard descriptor is our own open of the terminal, so making it
    // non-blocking leaves standard input, which the shell shares, alone.
    descriptors.keyboard = UniqueDescriptor(openTerminal("/dev/tty", O_RDWR | O_NONBLOCK));
    if (!descriptors.keyboard && descriptors.screen >= 0) {
        // No controlling terminal (a session leader without one): read the keys
        // from the terminal the screen goes to.
        if (const char* name = ::ttyname(descriptors.screen)) {
            descriptors.keyboard = UniqueDescriptor(openTerminal(name, O_RDWR | O_NONBLOCK));
        }
    }
    if (!descriptors.keyboard) {
        error =
            descriptors.screen < 0
                ? needsTerminal("no terminal found on standard output, standard error or /dev/tty")
                : needsTerminal(std::string("cannot read the keyboard: /dev/tty: ") + std::strerror(errno));
        return nullptr;
    }
    if (descriptors.screen < 0) {
        // Frames are written blocking: a separate open of /dev/tty, not the
        // non-blocking keyboard descriptor.
        descriptors.ownScreen = UniqueDescriptor(openTerminal("/dev/tty", O_WRONLY));
        if (!descriptors.ownScreen) {
            error = needsTerminal(std::string("cannot write to /dev/tty: ") + std::strerror(errno));
            return nullptr;
        }
        descriptors.screen = descriptors.ownScreen.get();
    }
    termios atStartUp{};
    if (::tcgetattr(descriptors.keyboard.get(), &atStartUp) != 0) {
        error = needsTerminal(std::string("cannot read the terminal's mode: ") + std::strerror(errno));
        return nullptr;
    }
    if (!TerminalSignals::install(descriptors.keyboard.get(), descriptors.screen, atStartUp)) {
        error = needsTerminal("cannot set up the signal handling that hands the terminal back");
        return nullptr;
    }
    const Size size = screenSize(descriptors.screen);
    return std::unique_ptr<Terminal>(
        new Terminal(std::move(descriptors), atStartUp, size, glyphSetOfUserLocale()));
}

Terminal::Terminal(Descriptors descriptors, const termios& atStartUp, Size size, GlyphSet glyphs)
    : descriptors_(std::move(descriptors)),
      keyboardMode_(keyboardMode(atStartUp)),
      pageRows_(std::max(size.rows, neededRows)),
      pageColumns_(std::max(size.columns, neededColumns)),
      glyphs_(glyphs),
      renderer_(colourDepth(), size.rows, size.columns, glyphs),
      notice_(noticeFor(size)) {
    FrameSignalsBlocked blocked;
    TerminalSignals::setHandBackBytes(handBackSequence(nullptr, size.rows, glyphs_));
    takeOver(scrollbackSequence(size.rows));
}

Terminal::~Terminal() {
    {
        FrameSignalsBlocked blocked;
        TerminalSignals::handBack();
        TerminalSignals::uninstall();
    }
    // The descriptors close as the terminal goes.
}

Terminal::Size Terminal::screenSize(int fd) {
    winsize size{};
    // A terminal that reports no size (a fresh pseudo-terminal) is taken to
    // have the size of the page.
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return {neededRows, neededColumns};
    }
    return {size.ws_row, size.ws_col};
}

void Terminal::present(const ScreenPage& shown) {
    serviceSignals();
    page_ = shown;
    send(renderer_.render(onTerminal()));
}

std::optional<ScreenPage> Terminal::noticeFor(Size size) {
    if (screensFit(size.rows, size.columns)) return std::nullopt;
    return sizeNotice(size.rows, size.columns);
}

const ScreenPage& Terminal::onTerminal() const { return notice_ ? *notice_ : *page_; }

void Terminal::alert() { writeAll(screenFd(), bell.data(), bell.size()); }

void Terminal::send(const std::string& frame) {
    if (frame.empty()) return;
    FrameSignalsBlocked blocked;
    // The hand-back bytes are made to match this frame's page before the frame
    // is written, so that a crash while writing still leaves the cursor below it.
    TerminalSignals::setHandBackBytes(
        handBackSequence(renderer_.shownPage(), renderer_.terminalRows(), glyphs_));
    writeAll(screenFd(), frame.data(), frame.size());
}

void Terminal::takeOver(std::string_view before) {
    ::tcsetattr(keyboardFd(), TCSANOW, &keyboardMode_);
    std::string bytes(before);
    bytes += takeOverSequence;
    writeAll(screenFd(), bytes.data(), bytes.size());
}

void Terminal::serviceSignals() {
    const bool resumed = TerminalSignals::takeResumePending();
    const bool resized = TerminalSignals::takeResizePending();
    // Whoever had the terminal while the program was stopped may have changed
    // its mode: take it over again.
    if (resumed) takeOver();
    if (resumed || resized) {
        const Size size = screenSize(screenFd());
        notice_ = noticeFor(size);
        renderer_.resize(size.rows, size.columns);
        if (page_) send(renderer_.render(onTerminal()));
    }
}

std::size_t Terminal::readAvailable(std::uint8_t* buffer, std::size_t size) {
    serviceSignals();
    if (size == 0) return 0;
    const ssize_t count = ::read(keyboardFd(), buffer, size);
    if (count > 0) return static_cast<std::size_t>(count);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    // End of file or a failing read: the terminal hung up. Polling it again
    // would spin for ever, so the program ends as on SIGHUP.
    TerminalSignals::endForLostTerminal();
}

void Terminal::discardWaiting() { ::tcflush(keyboardFd(), TCIFLUSH); }

std::chrono::milliseconds Terminal::now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void Terminal::waitForInput(std::optional<std::chrono::milliseconds> timeout) {
    pollfd ready[] = {{keyboardFd(), POLLIN, 0}, {TerminalSignals::wakeUpFd(), POLLIN, 0}};
    const int milliseconds =
        timeout ? static_cast<int>(std::clamp<std::int64_t>(timeout->count(), 0, INT_MAX)) : -1;
    // A signal that interrupts the wait (EINTR) ends it like a wake-up: the
    // caller looks again. A hang-up makes the keyboard readable, and the read
    // that follows ends the program.
    ::poll(ready, 2, milliseconds);
    if (ready[1].revents != 0) TerminalSignals::drainWakeUps();
}

void Terminal::hold() { TerminalSignals::holdStopSignals(); }

bool Terminal::arrived() { return TerminalSignals::heldStopSignal() != 0; }

void Terminal::release() { TerminalSignals::releaseStopSignals(); }

}  // namespace kelvodrum
