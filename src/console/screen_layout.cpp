/*
 * Draws framed screens from lists of placed texts. drawPlaced writes each item at its row and
 * column, the box helpers build edge strings from a BoxGlyphs set, and drawSummaryBox combines
 * them into a two-row box that holds a count and a question.
 */
#include "console/screen_layout.h"

#include "console/text_screen.h"

namespace kelvodrum {

void drawPlaced(TextScreen& screen, std::span<const PlacedText> texts) {
    for (const PlacedText& placed : texts) {
        screen.moveCursor(placed.row, placed.column);
        screen.print(placed.text);
        if (placed.end == LineEnd::newLine) screen.newLine();
    }
}

std::string boxEdge(int left, int fill, int innerWidth, int right) {
    return charText(left) + repeatChar(innerWidth, fill) + charText(right);
}

std::string boxTop(const BoxGlyphs& box, int innerWidth) {
    return boxEdge(box.topLeft, box.horizontal, innerWidth, box.topRight);
}

std::string boxBottom(const BoxGlyphs& box, int innerWidth) {
    return boxEdge(box.bottomLeft, box.horizontal, innerWidth, box.bottomRight);
}

std::string boxSide(const BoxGlyphs& box) { return charText(box.vertical); }

void drawSummaryBox(TextScreen& screen, std::string_view countLabel, std::string_view countText,
                    std::string_view question) {
    // The top edge starts at column 15 with 40 inner cells, so it is 42 characters wide and ends
    // at column 56. The right sides at column 56 therefore line up under the top-right corner.
    const PlacedText frame[] = {
        {10, 15, boxTop(doubleLineBox, 40), LineEnd::newLine}, {11, 15, boxSide(doubleLineBox)},
        {11, 56, boxSide(doubleLineBox), LineEnd::newLine},    {12, 15, boxSide(doubleLineBox)},
        {12, 56, boxSide(doubleLineBox), LineEnd::newLine},    {13, 15, boxBottom(doubleLineBox, 40)},
    };
    // The texts start at column 16, just inside the left side. The count label and count text are
    // joined into one string.
    const PlacedText texts[] = {
        {11, 16, std::string(countLabel) + std::string(countText), LineEnd::newLine},
        {12, 16, std::string(question), LineEnd::newLine},
    };
    // The frame is drawn in one colour pair and the texts in another. The last call leaves yellow
    // and green set for whatever is drawn next.
    screen.setColor(colour::black, colour::yellow);
    drawPlaced(screen, frame);
    screen.setColor(colour::yellow, colour::black);
    drawPlaced(screen, texts);
    screen.setColor(colour::yellow, colour::green);
}

}  // namespace kelvodrum
