#include "console/terminal/terminal_modes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/vterm_screen.h"

namespace kelvodrum {
namespace {

// The defaults first, then XTRESTORE, which a terminal that saved the modes
// acts on and any other ignores.
constexpr std::string_view defaults = "\x1b[0m\x1b[?7h\x1b[?1036l\x1b[?7;1036r\x1b[?25h";

struct HandBackCase {
    const char* what;
    std::optional<int> lastRowWithText;  // of a 25-row page; nullopt: nothing shown yet
    std::uint8_t code;
    int terminalRows;
    std::string cursorBytes;
};

TEST(HandBackSequence, PutsTheCursorBelowTheLastRowWithAVisibleGlyph) {
    const HandBackCase cases[] = {
        {"no page shown yet", std::nullopt, 'x', 25, ""},
        {"menu down to row 23", 23, 0xD4, 25, "\x1b[24;1H\x1b[J"},
        {"text on row 3", 3, 'R', 25, "\x1b[4;1H\x1b[J"},
        {"all blanks", 0, ' ', 25, "\x1b[1;1H\x1b[J"},
        {"code 0 and 255 show blank", 5, 0, 25, "\x1b[1;1H\x1b[J"},
        {"text on the terminal's last row scrolls one row", 25, 'x', 25, "\x1b[25;1H\r\n\x1b[J"},
        {"text below a smaller terminal's last row", 23, 'x', 20, "\x1b[20;1H\r\n\x1b[J"},
    };
    for (const HandBackCase& c : cases) {
        ScreenPage page(80, 25, Cell{32, 0x2E});
        if (c.lastRowWithText && *c.lastRowWithText > 0) {
            page.at(*c.lastRowWithText, 40).code = c.code;
            page.at(*c.lastRowWithText, 41).code = c.code == 0 ? 255 : c.code;
        }
        const std::string bytes = handBackSequence(c.lastRowWithText ? &page : nullptr, c.terminalRows);
        EXPECT_EQ(bytes, std::string(defaults) + c.cursorBytes) << c.what;
        // A terminal sent 7-bit glyphs is also put back in ASCII first.
        EXPECT_EQ(handBackSequence(c.lastRowWithText ? &page : nullptr, c.terminalRows, GlyphSet::sevenBit),
                  "\x1b(B" + std::string(defaults) + c.cursorBytes)
            << c.what;
    }
}

TEST(ScrollbackSequence, ScrollsTheRowsAboveTheCursorWhicheverRowItIsOn) {
    // Lines on the rows above the cursor, as a shell leaves them.
    for (int cursorRow : {1, 2, 6, 25}) {
        testing::VtermScreen screen(25, 80);
        for (int row = 1; row < cursorRow; ++row) screen.feed("line " + std::to_string(row) + "\r\n");
        ASSERT_EQ(screen.cursorRow(), cursorRow);
        // The terminal's output processing turns each line feed into CR LF.
        std::string sent;
        for (char byte : scrollbackSequence(25)) sent += byte == '\n' ? "\r\n" : std::string(1, byte);
        screen.feed(sent);
        EXPECT_EQ(screen.scrolledOffRows(), cursorRow - 1) << "cursor on row " << cursorRow;
        EXPECT_EQ(screen.screenText(), std::string(25, '\n')) << "cursor on row " << cursorRow;
    }
}

TEST(KeyboardMode, KeepsOnlyCtrlBackslashAndTheSuspendCharacterAsSignalKeys) {
    termios startUp{};
    startUp.c_iflag = ICRNL | IXON | BRKINT;
    startUp.c_oflag = OPOST | ONLCR;
    startUp.c_lflag = ISIG | ICANON | ECHO | ECHOE | IEXTEN;
    startUp.c_cc[VINTR] = 3;
    startUp.c_cc[VSUSP] = 26;
    startUp.c_cc[VQUIT] = _POSIX_VDISABLE;
    const termios mode = keyboardMode(startUp);
    EXPECT_EQ(mode.c_iflag & (ICRNL | INLCR | IXON), 0u);
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
    EXPECT_NE(mode.c_lflag & ISIG, 0u);
    EXPECT_EQ(mode.c_oflag, startUp.c_oflag);
    EXPECT_EQ(mode.c_cc[VINTR], _POSIX_VDISABLE);
    EXPECT_EQ(mode.c_cc[VSUSP], 26);
    EXPECT_EQ(mode.c_cc[VQUIT], 0x1C);
    EXPECT_EQ(mode.c_cc[VMIN], 1);
    EXPECT_EQ(mode.c_cc[VTIME], 0);

    // The suspend character is the terminal's own: another one, or none.
    startUp.c_cc[VSUSP] = 25;
    EXPECT_EQ(keyboardMode(startUp).c_cc[VSUSP], 25);
    startUp.c_cc[VSUSP] = _POSIX_VDISABLE;
    EXPECT_EQ(keyboardMode(startUp).c_cc[VSUSP], _POSIX_VDISABLE);
}

}  // namespace
}  // namespace kelvodrum
