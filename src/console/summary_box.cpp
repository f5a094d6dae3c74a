/*
 * Draws the closing box with placed texts: the frame in black on yellow first, then the count line
 * and the question in yellow on black.
 */
#include "console/summary_box.h"

#include "console/screen_codes.h"
#include "console/screen_items.h"
#include "console/text_screen.h"

namespace kelvodrum {

void drawSummaryBox(TextScreen& screen, std::string_view countLabel, std::string_view countText,
                    std::string_view question) {
    screen.setColor(colour::black, colour::yellow);
    // The corner at column 15, 40 fill codes and the other corner reach column 15 + 1 + 40 = 56.
    placeText(screen, 10, 15, doubleLineEdge(glyph::doubleDownRight, 40, glyph::doubleDownLeft),
              LineEnd::newLine);
    // Only the side codes at columns 15 and 56 are drawn, so columns 16 to 55 keep the cleared
    // page's colours wherever no text lands.
    placeText(screen, 11, 15, charText(glyph::doubleVertical));
    placeText(screen, 11, 56, charText(glyph::doubleVertical), LineEnd::newLine);
    placeText(screen, 12, 15, charText(glyph::doubleVertical));
    placeText(screen, 12, 56, charText(glyph::doubleVertical), LineEnd::newLine);
    placeText(screen, 13, 15, doubleLineEdge(glyph::doubleUpRight, 40, glyph::doubleUpLeft));

    screen.setColor(colour::yellow, colour::black);
    screen.moveCursor(11, 16);
    // Label and count are printed back to back from column 16, so the count directly follows the
    // label.
    screen.print(countLabel);
    screen.print(countText);
    screen.newLine();
    placeText(screen, 12, 16, question, LineEnd::newLine);
    // The colours are left in yellow on green for whatever the caller draws next.
    screen.setColor(colour::yellow, colour::green);
}

}  // namespace kelvodrum
