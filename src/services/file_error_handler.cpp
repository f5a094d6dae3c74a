#include "services/file_error_handler.h"

#include "console/file_error_screen.h"
#include "console/key_input.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/run_context.h"

namespace kelvodrum {

void showFileErrorScreen(TextScreen& screen, KeyInput& keys, FileChannels& channels, ErrorTrap& trap) {
    // Shown again when closing the channels fails; by then every channel is
    // closed, so the second round closes nothing and cannot fail.
    do {
        drawFileErrorScreen(screen);
        // Any key ends the wait; it stays waiting for the run to discard.
        keys.awaitKey();
        trap.clearError();
        channels.closeAll();
    } while (trap.pending());
}

void armFileErrorScreen(RunContext& context) {
    context.trap.arm(
        [&context] { showFileErrorScreen(context.screen, context.keys, context.channels, context.trap); });
}

}  // namespace kelvodrum
