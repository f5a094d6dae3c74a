#include "services/file_error_screen.h"

#include <array>
#include <string_view>

#include "console/key_input.h"
#include "console/text_screen.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/run_context.h"

namespace kelvodrum {

namespace {

struct ScreenLine {
    int row;
    int column;
    std::string_view text;
};

constexpr std::array<ScreenLine, 6> errorLines{{
    {8, 10, "             **** ERROR! ****"},
    {10, 5, "* The file does not exist OR you mis-spelled the name; or_"},
    {11, 5, "** The file may be corrupt; e.g. has empty lines."},
    {13, 5, "Open the file in an editor and check it carefully."},
    {14, 5, "Delete the blank lines or make the necessary corrections."},
    {16, 5, "... Press <Spacebar> to resume or Ctrl+Break to abort ... "},
}};

}  // namespace

void showFileErrorScreen(TextScreen& screen, KeyInput& keys, FileChannels& channels, ErrorTrap& trap) {
    // Shown again when closing the channels fails; by then every channel is
    // closed, so the second round closes nothing and cannot fail.
    do {
        screen.clear();
        screen.beep();
        for (const ScreenLine& line : errorLines) {
            screen.moveCursor(line.row, line.column);
            screen.print(line.text);
            screen.newLine();
        }
        // Any key ends the wait; it stays waiting for the run to discard.
        while (!keys.keyPending()) {
        }
        trap.clearError();
        channels.closeAll();
    } while (trap.pending());
}

void armFileErrorScreen(RunContext& context) {
    context.trap.arm(
        [&context] { showFileErrorScreen(context.screen, context.keys, context.channels, context.trap); });
}

}  // namespace kelvodrum
