/*
 * Opens a pseudo-terminal pair with openpty and holds both descriptors. The test writes keys to
 * the master side and reads the program's output from it, while the slave side is what a child
 * gets as its terminal. The settings are taken right after opening, so tests can compare later
 * ones with them through sameTerminalSettings. Each side is closed once and then marked -1.
 */
#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <system_error>

namespace kelvodrum::testing {

namespace {

winsize windowSize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    return size;
}

}  // namespace

PseudoTerminal::PseudoTerminal(int rows, int columns) {
    winsize size = windowSize(rows, columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        throw std::system_error(errno, std::generic_category(), "openpty");
    }
    // Taken before any child exists, so these are the kernel's defaults for a fresh terminal.
    tcgetattr(slave_, &settingsBefore_);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PseudoTerminal::~PseudoTerminal() {
    closeSlave();
    closeMaster();
}

void PseudoTerminal::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(master_, bytes.data(), bytes.size());
        if (written < 0) {
            // EAGAIN retries at once without waiting, which can happen once the master is
            // non-blocking, as PtyJob makes it.
            if (errno == EINTR || errno == EAGAIN) continue;
            throw std::system_error(errno, std::generic_category(), "writing to the terminal");
        }
        // A short write leaves the rest for the next round of the loop.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PseudoTerminal::resize(int rows, int columns) {
    winsize size = windowSize(rows, columns);
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) {
        throw std::system_error(errno, std::generic_category(), "TIOCSWINSZ");
    }
}

PseudoTerminal::ReadOutcome PseudoTerminal::readInto(std::string& into) {
    if (master_ < 0) return ReadOutcome::closed;
    // One call takes at most 64 KiB; anything more is left for the next call.
    char buffer[65536];
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
        into.append(buffer, static_cast<std::size_t>(got));
        return ReadOutcome::data;
    }
    // EIO: every holder of the terminal's other side is gone.
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return ReadOutcome::nothing;
    // A zero read, and every error other than EINTR and EAGAIN, count as closed.
    return ReadOutcome::closed;
}

void PseudoTerminal::closeSlave() {
    if (slave_ >= 0) close(slave_);
    // Resetting to -1 makes a second close do nothing, such as the destructor's after an explicit
    // close.
    slave_ = -1;
}

void PseudoTerminal::closeMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

bool sameTerminalSettings(const termios& a, const termios& b) {
    // c_cc is compared as raw bytes, and the speeds go through cfgetispeed and cfgetospeed rather
    // than struct fields.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string describeTerminalSettings(const termios& settings) {
    std::ostringstream out;
    out << std::hex << "iflag=0x" << settings.c_iflag << " oflag=0x" << settings.c_oflag << " cflag=0x"
        << settings.c_cflag << " lflag=0x" << settings.c_lflag << " cc=";
    // The control characters print in hex as well, because std::hex stays set on the stream.
    for (cc_t c : settings.c_cc) out << static_cast<int>(c) << ",";
    return out.str();
}

}  // namespace kelvodrum::testing
