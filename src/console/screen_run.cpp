/*
 * Provides what both screen runs share: the file-error screen, the test for a "no" answer, and a
 * FileStore that converts typed names before the wrapped store sees them. showFileErrorScreen
 * draws a fixed error page, waits for a key, clears the trap's error and closes every channel, and
 * repeats while the trap reports an error. ScreenNamedFiles passes each call to the wrapped store
 * with the name run through systemName.
 */
#include "console/screen_run.h"

#include "console/cp437_glyphs.h"
#include "console/key_input.h"
#include "console/keys.h"
#include "console/screen_layout.h"
#include "console/text_screen.h"
#include "services/error_trap.h"
#include "services/file_channels.h"

namespace kelvodrum {

namespace {

// The file-error screen's page: cleared, the alert sounded, the error texts.
void drawFileErrorScreen(TextScreen& screen) {
    // Built once and drawn in table order by drawPlaced; every entry asks for a newLine after its
    // text.
    static const PlacedText errorTexts[] = {
        {8, 10, "             **** ERROR! ****", LineEnd::newLine},
        {10, 5, "* The file does not exist OR you mis-spelled the name; or_", LineEnd::newLine},
        {11, 5, "** The file may be corrupt; e.g. has empty lines.", LineEnd::newLine},
        {13, 5, "Open the file in an editor and check it carefully.", LineEnd::newLine},
        {14, 5, "Delete the blank lines or make the necessary corrections.", LineEnd::newLine},
        {16, 5, "... Press <Spacebar> to resume or Ctrl+Break to abort ... ", LineEnd::newLine},
    };
    screen.clear();
    screen.beep();
    drawPlaced(screen, errorTexts);
}

}  // namespace

void showFileErrorScreen(RunContext& context) {
    ErrorTrap& trap = context.channels.trap();
    // The page is always shown at least once; it is shown again only when testError finds an error
    // after closeAll.
    do {
        drawFileErrorScreen(context.screen);
        // Any key ends the wait; it stays waiting for the run to discard.
        context.keys.awaitKey();
        // Clearing the error before closeAll means the test below sees only an error raised while
        // closing.
        trap.clearError();
        context.channels.closeAll();
    } while (trap.testError());
}

bool answersNo(const std::string& key) {
    // A key with no character gives nullopt, which compares unequal to both letters, so such a key
    // never answers no.
    const std::optional<char> answer = characterOf(key);
    return answer == 'n' || answer == 'N';
}

std::string ScreenNamedFiles::systemName(const std::string& name) const {
    // Only when utf8Names_ is set are the code page 437 bytes converted; otherwise the name
    // reaches the wrapped store unchanged.
    return utf8Names_ ? cp437TextAsUtf8(name) : name;
}

FileError ScreenNamedFiles::openForReading(const std::string& name, OpenedFile& opened) {
    return files_.openForReading(systemName(name), opened);
}

FileError ScreenNamedFiles::openForWriting(const std::string& name, OpenedFile& opened) {
    return files_.openForWriting(systemName(name), opened);
}

std::optional<FileIdentity> ScreenNamedFiles::identityOf(const std::string& name, OpenedFor use) {
    return files_.identityOf(systemName(name), use);
}

}  // namespace kelvodrum
