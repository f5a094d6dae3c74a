/*
 * Shows the main menu and reads one key per pass until X. Each pass resets the colours, clears the
 * screen and discards waiting keys. The menu is then composed on page 2 while page 1 stays shown,
 * and copied to page 1 in one step. G and C call the MenuChoices callbacks, after which the loop
 * redraws the menu from scratch, since a choice may have changed the whole screen.
 */
#include "shell/main_menu.h"

#include <optional>
#include <string>

#include "console/key_input.h"
#include "console/keys.h"
#include "console/screen_layout.h"
#include "console/text_screen.h"
#include "services/cp437_text.h"

namespace kelvodrum {

namespace {

constexpr int menuPage = 2;
constexpr int shownPage = 1;

// The menu's frame: double rules between single sides, 33 cells inside.
std::string frameRule(int left, int right) { return boxEdge(left, glyph::doubleHorizontal, 33, right); }
std::string frameRow(const char* words) {
    // words must be exactly 33 characters, or the side bar misses the rule's corner.
    return charText(glyph::vertical) + words + charText(glyph::vertical);
}

void drawMenu(TextScreen& screen) {
    const std::string notice = " Kelvodrum: pick-3 dates for the terminal, free under the MIT License ";
    const PlacedText lines[] = {
        {1, 5, charText(glyph::degree) + notice + charText(glyph::degree), LineEnd::newLine},
        {2, 5,
         repeatChar(2, glyph::degree) + " Kelvodrum.EXE, version 1.1, October 2002 (2 WE) - 32bit DOS " +
             charText(glyph::degree),
         LineEnd::newLine},
        {4, 10, "This program simulates random pick-3 combinations", LineEnd::newLine},
        {5, 10, "for each day of the year, in a continuous cycle.", LineEnd::newLine},
        {6, 10, "Then the program checks if a combination is equal to", LineEnd::newLine},
        {7, 10, "its corresponding date in the American format.", LineEnd::newLine},
        {9, 10, "Inspired by the New York lottery drawing 9,1,1 on", LineEnd::newLine},
        {10, 10, "September 11, 2002 (date expressed as 9/11).", LineEnd::newLine},
        {15, 16, frameRule(glyph::downSingleRightDouble, glyph::downSingleLeftDouble), LineEnd::newLine},
        {16, 16, frameRow("  Select your choice:            "), LineEnd::newLine},
        // This rule is one blank longer than the others: the frame has always
        // been drawn so, and the blank covers nothing the menu shows.
        {17, 16, frameRule(glyph::verticalSingleRightDouble, glyph::verticalSingleLeftDouble) + " ",
         LineEnd::newLine},
        {18, 16, frameRow("  <G> Generate dates and pick-3  "), LineEnd::newLine},
        {19, 16, frameRule(glyph::verticalSingleRightDouble, glyph::verticalSingleLeftDouble),
         LineEnd::newLine},
        {20, 16, frameRow("  <C> Check for dates = pick-3   "), LineEnd::newLine},
        {21, 16, frameRule(glyph::verticalSingleRightDouble, glyph::verticalSingleLeftDouble),
         LineEnd::newLine},
        {22, 16, frameRow("  <X> Exit Program               "), LineEnd::newLine},
        {23, 16, frameRule(glyph::upSingleRightDouble, glyph::upSingleLeftDouble), LineEnd::newLine},
    };
    drawPlaced(screen, lines);
}

}  // namespace

int runMainMenu(TextScreen& screen, KeyInput& keys, const MenuChoices& choices) {
    for (;;) {
        screen.setColor(colour::yellow, colour::green);
        screen.clear();
        // Keys pressed during the last choice are dropped, so none of them picks the next menu
        // item.
        keys.flushKeys();
        screen.setCursorVisible(false);

        // Composed on a hidden page and shown in one copy, never half drawn.
        screen.selectOutputPage(menuPage);
        // Page 1 stays shown while page 2 is drawn.
        screen.showPage(shownPage);
        screen.clear();
        drawMenu(screen);
        screen.copyPage(menuPage, shownPage);
        screen.selectOutputPage(shownPage);
        screen.showPage(shownPage);

        keys.awaitKey();
        // Echoes the key just after "Select your choice:" on row 16.
        screen.moveCursor(16, 44);
        // Upper-cased, so g, c and x work too.
        const std::string key = toUpper(keys.pollKey());
        screen.print(key);
        screen.newLine();

        // An extended key echoes as its two bytes and chooses nothing.
        const std::optional<char> choice = characterOf(key);
        if (choice == 'C') {
            choices.check();
        } else if (choice == 'G') {
            choices.generate();
        } else if (choice == 'X') {
            // The cursor was hidden on every pass, so it is shown again before the program leaves.
            screen.setCursorVisible(true);
            return 0;
        } else {
            // Any other key beeps, and the loop draws the menu again.
            screen.beep();
        }
    }
}

}  // namespace kelvodrum
