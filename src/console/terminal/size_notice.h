#pragma once

#include "console/text_screen.h"

namespace kelvodrum {

// The smallest terminal the screens fit: they are laid out for 80 columns and
// write rows 1 to 23.
inline constexpr int neededColumns = 80;
inline constexpr int neededRows = 24;

bool screensFit(int terminalRows, int terminalColumns);

// What a terminal too small for the screens shows instead of the clipped
// page: a page of the terminal's own size in the program's colours (yellow on
// green) saying that Kelvodrum needs 80 x 24, how large the terminal is, and
// how to go on (enlarge it, or Ctrl+\ to end). Each sentence starts a line of
// its own where the terminal has the rows for that, else the text runs on;
// words are never split (unless one is wider than the terminal) and a size
// stays on one line, so the whole notice fits in 20 x 5. The lines are
// centred, the cursor is hidden; a terminal too small for the whole notice
// shows its first lines.
ScreenPage sizeNotice(int terminalRows, int terminalColumns);

}  // namespace kelvodrum
