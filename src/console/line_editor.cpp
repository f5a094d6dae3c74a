#include "console/line_editor.h"

#include "console/key_input.h"
#include "console/keys.h"
#include "console/text_screen.h"

namespace kelvodrum {
namespace {

constexpr unsigned char firstPrintableCode = 32;

// Puts the cursor on the cell before it: one column left, or the last column
// of the row above from column 1, or the bottom-right cell itself when a write
// has just filled it and the cursor waits to wrap.
void stepBack(TextScreen& screen) {
    if (screen.pendingWrap()) {
        screen.moveCursor(screen.height(), screen.width());
    } else if (screen.cursorColumn() >= 2) {
        screen.moveCursor(screen.cursorRow(), screen.cursorColumn() - 1);
    } else {
        screen.moveCursor(screen.cursorRow() - 1, screen.width());
    }
}

}  // namespace

LineEditor::LineEditor(TextScreen& screen, KeyInput& keys) : screen_(screen), keys_(keys) {}

std::string LineEditor::readLine() {
    const bool drawsCursor = !screen_.cursorFlag() && screen_.outputPageNumber() == screen_.shownPageNumber();
    if (drawsCursor) screen_.drawCursorWhileReading(true);

    std::string line;
    for (;;) {
        const std::string key = keys_.waitKey();
        const std::optional<char> character = characterOf(key);
        if (!character) continue;  // extended keys have no place in a line
        if (*character == controlKey::enter) break;
        if (*character == controlKey::backspace) {
            if (line.empty()) continue;
            stepBack(screen_);
            screen_.print(" ");
            stepBack(screen_);
            line.pop_back();
        } else if (static_cast<unsigned char>(*character) >= firstPrintableCode && line.size() < maxLength) {
            line.push_back(*character);
            screen_.print(key);
        }
    }
    screen_.newLine();

    if (drawsCursor) screen_.drawCursorWhileReading(false);
    return line;
}

}  // namespace kelvodrum
