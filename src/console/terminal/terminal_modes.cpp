/*
 * Builds the bytes sent when the terminal is taken and handed back, and the program's raw keyboard
 * mode. The hand-back string is built outside any signal handler, because it needs allocation, and
 * is stored for the handlers to write later. It places the cursor under the lowest row of the
 * shown page that holds a visible glyph.
 */
#include "console/terminal/terminal_modes.h"

#include <unistd.h>

#include <algorithm>

namespace kelvodrum {
namespace {

constexpr cc_t ctrlBackslash = 0x1C;

// Codes that show as an empty cell: code 0, the blank and the no-break space.
bool showsBlank(std::uint8_t code) { return code == 0 || code == 32 || code == 255; }

int lastRowWithGlyph(const ScreenPage& page) {
    // Scans from the bottom row up, so the first non-blank cell found gives the answer; an
    // all-blank page returns 0, which puts the cursor on row 1.
    for (int row = page.height; row >= 1; --row) {
        for (int column = 1; column <= page.width; ++column) {
            if (!showsBlank(page.at(row, column).code)) return row;
        }
    }
    return 0;
}

}  // namespace

std::string scrollbackSequence(int terminalRows) {
    return std::string(static_cast<std::size_t>(std::max(terminalRows - 1, 0)), '\n');
}

std::string handBackSequence(const ScreenPage* shown, int terminalRows, GlyphSet glyphs) {
    std::string out = glyphs == GlyphSet::sevenBit ? "\x1b(B" : "";
    out += "\x1b[0m\x1b[?7h\x1b[?1036l\x1b[?7;1036r\x1b[?25h";
    if (shown == nullptr) return out;
    const int rowBelow = lastRowWithGlyph(*shown) + 1;
    // On a 24-row terminal whose page has a glyph on row 24, rowBelow is 25, so the cursor goes to
    // row 24 and the line end scrolls one row.
    if (rowBelow <= terminalRows) {
        out += "\x1b[" + std::to_string(rowBelow) + ";1H";
    } else {
        out += "\x1b[" + std::to_string(terminalRows) + ";1H\r\n";
    }
    out += "\x1b[J";
    return out;
}

termios keyboardMode(const termios& atStartUp) {
    termios mode = atStartUp;
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | PARMRK);
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    mode.c_lflag |= ISIG;
    mode.c_cc[VINTR] = _POSIX_VDISABLE;
    mode.c_cc[VQUIT] = ctrlBackslash;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return mode;
}

}  // namespace kelvodrum
