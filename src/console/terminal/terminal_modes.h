#pragma once

#include <termios.h>

#include <string>
#include <string_view>

#include "console/terminal/terminal_kind.h"
#include "console/text_screen.h"

namespace kelvodrum {

// Sent when the program takes the terminal: xterm's XTSAVE of the two modes it
// changes, so that the hand-back can restore them as they were; then autowrap
// off, so that writing the bottom-right cell can never scroll the screen, and
// xterm's "meta sends escape" on, so that Alt+letter arrives as ESC and the
// letter instead of an 8-bit byte.
inline constexpr std::string_view takeOverSequence = "\x1b[?7;1036s\x1b[?7l\x1b[?1036h";

// Sent once at start-up, before the first frame: line feeds that move what the
// terminal shows above its cursor into its scrollback, so that the frames
// drawn over the screen lose nothing the user had there. From the cursor's
// row the first line feeds take the cursor down to the last row and each
// further one scrolls one row off the top: terminalRows - 1 of them scroll
// exactly the rows above the cursor's row, whichever row that is, without
// asking the terminal where its cursor is (an answer would come among the
// keys). A fresh terminal, its cursor on row 1, scrolls nothing.
std::string scrollbackSequence(int terminalRows);

// Sent when the program hands the terminal back: the terminal's default colours;
// autowrap on and meta-sends-escape off (xterm's defaults), then XTRESTORE of
// both, which puts back what XTSAVE saved where the terminal can, and is
// ignored where it cannot, leaving the defaults; the cursor visible and, once a
// page has been shown, at column 1 of the row below the page's last row
// holding a visible glyph (row 1 when the page is all blanks), with that row
// and every row below it erased in the terminal's default colours, so that the
// shell's next lines have no tails in the page's colours. When that row is
// below the terminal's last row, the cursor goes to the last row and a line end
// scrolls one row up, so the shell's prompt does not overwrite the bottom row.
// With the 7-bit glyph set they start by selecting ASCII, in case the program
// ends while DEC special graphics are selected.
std::string handBackSequence(const ScreenPage* shown, int terminalRows, GlyphSet glyphs = GlyphSet::utf8);

// The keyboard mode of the program, made from the terminal's mode at start-up:
// every key arrives as its bytes at once, without echo (no line buffering, no
// CR-to-LF or LF-to-CR translation, no XON/XOFF, no 8th-bit stripping, no
// literal-next), and of the signal characters only Ctrl+\ (quit) and the
// terminal's own suspend character (Ctrl+Z, as the terminal had it) still act.
termios keyboardMode(const termios& atStartUp);

}  // namespace kelvodrum
