/*
 * Draws the parts of a run's screen: each group of screen calls is handed to `pass` as one
 * function. placeText is the unit step, and drawSummaryBox builds the closing box from it at fixed
 * rows and columns, switching colours between the frame and the text inside it.
 */
#include "services/run_screen.h"

#include "console/screen_codes.h"
#include "console/text_screen.h"
#include "services/error_trap.h"
#include "services/number_text.h"

namespace kelvodrum {

void placeText(RunPass& pass, TextScreen& screen, int row, int column, std::string_view text, LineEnd end) {
    // The cursor move, the print and the optional line end form a single step handed to the pass.
    pass([&] {
        screen.moveCursor(row, column);
        screen.print(text);
        if (end == LineEnd::newLine) screen.newLine();
    });
}

std::string doubleLineEdge(int leftCorner, int innerWidth, int rightCorner) {
    // With innerWidth 40 the edge is 42 characters, so placed at column 15 its right corner lands
    // on column 56.
    return charText(leftCorner) + repeatChar(innerWidth, glyph::doubleHorizontal) + charText(rightCorner);
}

void drawSummaryBox(RunPass& pass, TextScreen& screen, std::string_view countLabel, std::int32_t count,
                    std::string_view question) {
    pass([&] { screen.setColor(colour::black, colour::yellow); });
    placeText(pass, screen, 10, 15, doubleLineEdge(glyph::doubleDownRight, 40, glyph::doubleDownLeft),
              LineEnd::newLine);
    // The side walls are placed one cell each, at columns 15 and 56, so the 40 cells between them
    // are not written here.
    placeText(pass, screen, 11, 15, charText(glyph::doubleVertical));
    placeText(pass, screen, 11, 56, charText(glyph::doubleVertical), LineEnd::newLine);
    placeText(pass, screen, 12, 15, charText(glyph::doubleVertical));
    placeText(pass, screen, 12, 56, charText(glyph::doubleVertical), LineEnd::newLine);
    placeText(pass, screen, 13, 15, doubleLineEdge(glyph::doubleUpRight, 40, glyph::doubleUpLeft));

    pass([&] { screen.setColor(colour::yellow, colour::black); });
    // The label and the number go in one step, so the number is printed right where the label left
    // the cursor.
    pass([&] {
        screen.moveCursor(11, 16);
        screen.print(countLabel);
        printNumber(screen, count);
        screen.newLine();
    });
    placeText(pass, screen, 12, 16, question, LineEnd::newLine);
    pass([&] { screen.setColor(colour::yellow, colour::green); });
}

}  // namespace kelvodrum
