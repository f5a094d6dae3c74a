/*
 * Draws the file error page. It clears the screen, sounds the alert, then writes six fixed lines
 * from a table, each at its own row and column and followed by a line end.
 */
#include "console/file_error_screen.h"

#include <array>
#include <string_view>

#include "console/text_screen.h"

namespace kelvodrum {

namespace {

struct ScreenLine {
    int row;
    int column;
    std::string_view text;
};

// Rows run from 8 to 16 with gaps, so blank rows separate the heading, the causes, the advice and
// the prompt.
constexpr std::array<ScreenLine, 6> errorLines{{
    {8, 10, "             **** ERROR! ****"},
    {10, 5, "* The file does not exist OR you mis-spelled the name; or_"},
    {11, 5, "** The file may be corrupt; e.g. has empty lines."},
    {13, 5, "Open the file in an editor and check it carefully."},
    {14, 5, "Delete the blank lines or make the necessary corrections."},
    {16, 5, "... Press <Spacebar> to resume or Ctrl+Break to abort ... "},
}};

}  // namespace

void drawFileErrorScreen(TextScreen& screen) {
    screen.clear();
    screen.beep();
    // Each line moves the cursor before printing, so the position of a line never depends on where
    // the line before it ended.
    for (const ScreenLine& line : errorLines) {
        screen.moveCursor(line.row, line.column);
        screen.print(line.text);
        screen.newLine();
    }
}

}  // namespace kelvodrum
