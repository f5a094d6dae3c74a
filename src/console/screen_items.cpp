/*
 * Helpers for screen items: text placed at a cell with an optional line end, and a double-lined
 * box edge.
 */
#include "console/screen_items.h"

#include "console/screen_codes.h"
#include "console/text_screen.h"

namespace kelvodrum {

void placeText(TextScreen& screen, int row, int column, std::string_view text, LineEnd end) {
    screen.moveCursor(row, column);
    screen.print(text);
    if (end == LineEnd::newLine) screen.newLine();
}

std::string doubleLineEdge(int leftCorner, int innerWidth, int rightCorner) {
    // With innerWidth 3 the edge is five characters: the two corners and three horizontals.
    return charText(leftCorner) + repeatChar(innerWidth, glyph::doubleHorizontal) + charText(rightCorner);
}

}  // namespace kelvodrum
