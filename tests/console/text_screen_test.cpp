/*
 * Unit tests for TextScreen drawn against a RecordingDisplay, with no terminal involved. Each test
 * prints, moves the cursor, changes colours or pages, then reads back page cells, the cursor
 * position, the pending-wrap flag and the frames and alerts the display recorded. Rows and columns
 * count from 1 on an 80 by 25 page. Page 1 is both the output page and the shown page at start, so
 * shown() and rowText(1, ...) read the same cells until a test selects or shows another page.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/recording_display.h"

namespace kelvodrum {
namespace {

using testing::RecordingDisplay;

// An attribute is the foreground plus 16 times the background, so setColor(14, 2) gives 14 + 32 =
// 46.
constexpr std::uint8_t yellowOnGreen = 14 + 16 * 2;

class TextScreenTest : public ::testing::Test {
protected:
    RecordingDisplay display;
    // display is declared before screen, so it is built first and is already alive when it is
    // handed to the screen's constructor.
    TextScreen screen{80, 25, display, true};

    // Reads whichever page is on view, not the output page, so it only sees drawing on a hidden
    // page once that page is copied or shown.
    const ScreenPage& shown() const { return *screen.page(screen.shownPageNumber()); }
    // Joins the codes of columns 1 to 80 into one string, so a whole row can be compared at once.
    std::string rowText(int page, int row) const {
        std::string text;
        for (int column = 1; column <= 80; ++column)
            text += static_cast<char>(screen.page(page)->at(row, column).code);
        return text;
    }
    void expectCursor(int row, int column) const {
        EXPECT_EQ(screen.cursorRow(), row);
        EXPECT_EQ(screen.cursorColumn(), column);
    }
};

// Exactly 80 characters from column 1 wrap straight to (6, 1) with no pending wrap. The following
// newLine therefore moves just one row, to 7, and row 6 stays blank.
TEST_F(TextScreenTest, AFullRowMovesToTheNextRowAndNewLineLeavesOneRowUntouched) {
    screen.moveCursor(5, 1);
    screen.print(std::string(80, 'a'));
    expectCursor(6, 1);
    EXPECT_FALSE(screen.pendingWrap());
    screen.newLine();
    expectCursor(7, 1);
    EXPECT_EQ(rowText(1, 5), std::string(80, 'a'));
    EXPECT_EQ(rowText(1, 6), std::string(80, ' '));
}

// Columns 75 to 80 take six characters, "012345". The other four go to row 4, columns 1 to 4, and
// the cursor ends at column 5.
TEST_F(TextScreenTest, ATextLongerThanTheRowGoesOnAtColumnOneOfTheNextRow) {
    screen.moveCursor(3, 75);
    screen.print("0123456789");
    EXPECT_EQ(rowText(1, 3).substr(74), "012345");
    EXPECT_EQ(rowText(1, 4).substr(0, 5), "6789 ");
    expectCursor(4, 5);
}

// Only the last cell of the last row defers its scroll. The cursor waits at (25, 1) with
// pendingWrap set, and every row moves up only when the next character arrives.
TEST_F(TextScreenTest, TheBottomRightCellScrollsOnlyWhenMoreFollows) {
    screen.moveCursor(1, 1);
    screen.print("top");
    screen.moveCursor(25, 80);
    screen.print("z");
    EXPECT_EQ(shown().at(25, 80).code, 'z');
    EXPECT_EQ(shown().at(1, 1).code, 't');
    EXPECT_TRUE(screen.pendingWrap());
    expectCursor(25, 1);

    screen.print("y");  // scrolls one row first
    EXPECT_EQ(shown().at(24, 80).code, 'z');
    EXPECT_EQ(shown().at(25, 1).code, 'y');
    // The 't' in row 1 scrolled off the top, and row 1 now holds what was row 2, which was blank.
    EXPECT_EQ(shown().at(1, 1).code, ' ');
    EXPECT_FALSE(screen.pendingWrap());
    expectCursor(25, 2);
}

// With a scroll pending, newLine first does that scroll and then scrolls again for the new line,
// so 'z' moves from row 25 up to row 23.
TEST_F(TextScreenTest, NewLineAfterTheBottomRightCellScrollsTwoRows) {
    screen.moveCursor(25, 80);
    screen.print("z");
    screen.newLine();
    EXPECT_EQ(shown().at(23, 80).code, 'z');
    EXPECT_EQ(shown().at(24, 80).code, ' ');
    expectCursor(25, 1);
    EXPECT_FALSE(screen.pendingWrap());
}

// The row scrolled in at the bottom is spaces (code 32) in the colours current at the newLine, not
// the ones in force when "last" was printed.
TEST_F(TextScreenTest, NewLineOnTheBottomRowScrollsOneRowInTheCurrentColours) {
    screen.moveCursor(25, 1);
    screen.print("last");
    screen.setColor(14, 2);
    screen.newLine();
    EXPECT_EQ(rowText(1, 24).substr(0, 4), "last");
    EXPECT_EQ(shown().at(25, 1), (Cell{32, yellowOnGreen}));
    expectCursor(25, 1);
}

// moveCursor drops the pending scroll, so 'q' lands at (10, 10) and 'z' stays in row 25.
TEST_F(TextScreenTest, MovingTheCursorCancelsThePendingScroll) {
    screen.moveCursor(25, 80);
    screen.print("z");
    screen.moveCursor(10, 10);
    screen.print("q");
    EXPECT_EQ(shown().at(25, 80).code, 'z');
    EXPECT_EQ(shown().at(10, 10).code, 'q');
}

TEST_F(TextScreenTest, MoveCursorIgnoresEachCoordinateOutOfRange) {
    struct Case {
        int row, column, expectedRow, expectedColumn;
    };
    // Each coordinate is judged on its own. An out-of-range row keeps row 7 while a valid column
    // is still taken, and the reverse: {0, 10} gives (7, 10), {16, 81} gives (16, 7), and {25, 1}
    // is taken whole.
    const Case cases[] = {{0, 10, 7, 10}, {16, 81, 16, 7}, {26, 0, 7, 7}, {-1, 80, 7, 80}, {25, 1, 25, 1}};
    for (const Case& c : cases) {
        // Every case starts from (7, 7), so the expected values all compare against the same
        // start.
        screen.moveCursor(7, 7);
        screen.moveCursor(c.row, c.column);
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        expectCursor(c.expectedRow, c.expectedColumn);
    }
}

// setColor does not touch cells already written: 'a' keeps the starting attribute 0x07 while
// clear() uses the new one. Each out-of-range argument is dropped alone. 20 leaves the foreground
// at 14 while background 3 is taken, and then -1 and 16 leave both as they were, so the attribute
// is 14 + 48 = 62.
TEST_F(TextScreenTest, ColoursApplyToLaterWritesAndOutOfRangeValuesAreIgnored) {
    screen.print("a");
    screen.setColor(14, 2);
    EXPECT_EQ(shown().at(1, 1).attribute, 0x07);
    screen.clear();
    EXPECT_EQ(shown().at(17, 33), (Cell{32, yellowOnGreen}));
    screen.print("b");
    EXPECT_EQ(shown().at(1, 1), (Cell{'b', yellowOnGreen}));

    screen.setColor(20, 3);
    EXPECT_EQ(screen.foreground(), 14);
    EXPECT_EQ(screen.background(), 3);
    screen.setColor(-1, 16);
    EXPECT_EQ(screen.attribute(), 14 + 16 * 3);
}

// The bell, line feed and carriage return each take a cell as a glyph, which moves the cursor to
// column 4. None of them alerts the display; only beep() does.
TEST_F(TextScreenTest, ControlCodesAreGlyphsNotActions) {
    screen.print(std::string("\x07\x0a\x0d", 3));
    expectCursor(1, 4);
    EXPECT_EQ(shown().at(1, 2).code, 10);
    EXPECT_EQ(display.alerts, 0);
    screen.beep();
    EXPECT_EQ(display.alerts, 1);
}

// While output goes to hidden page 2, clear, moveCursor and print send no frames. copyPage onto
// shown page 1 sends exactly one frame and brings the yellow-on-green blanks left by the clear.
TEST_F(TextScreenTest, DrawingOnAHiddenPageShowsNothingUntilTheCopy) {
    screen.setColor(14, 2);
    screen.selectOutputPage(2);
    const auto framesBefore = display.frames.size();
    screen.clear();
    screen.moveCursor(4, 10);
    screen.print("hidden");
    EXPECT_EQ(display.frames.size(), framesBefore);
    screen.copyPage(2, 1);
    EXPECT_EQ(display.frames.size(), framesBefore + 1) << "an 80x25 page is copied in one block";
    EXPECT_EQ(rowText(1, 4).substr(9, 6), "hidden");
    EXPECT_EQ(shown().at(25, 80), (Cell{32, yellowOnGreen}));
}

// Page 2 was never drawn, yet copyPage creates it, and its blank cells overwrite "old" on page 1.
TEST_F(TextScreenTest, CopyingANeverDrawnPageMakesItAndCopiesBlanks) {
    screen.print("old");
    screen.moveCursor(9, 9);
    screen.copyPage(2, 1);
    ASSERT_NE(screen.page(2), nullptr);
    EXPECT_EQ(rowText(1, 1), std::string(80, ' '));
    expectCursor(9, 9);  // cursor positions are not copied
}

// Each call that names page 9 or page 0 is ignored whole: both page numbers stay 1 and no page 9
// is created.
TEST_F(TextScreenTest, PagesOutsideOneToEightAreIgnored) {
    screen.selectOutputPage(9);
    screen.showPage(0);
    screen.copyPage(1, 9);
    EXPECT_EQ(screen.outputPageNumber(), 1);
    EXPECT_EQ(screen.shownPageNumber(), 1);
    EXPECT_EQ(screen.page(9), nullptr);
}

TEST_F(TextScreenTest, ShowingThePageAlreadyShownDoesNothing) {
    const auto framesBefore = display.frames.size();
    screen.showPage(1);
    EXPECT_EQ(display.frames.size(), framesBefore);
}

// The cursor is drawn only while the cursor flag is on and the output page is also the shown page.
// Selecting page 1 again draws it, and the last frame records that.
TEST_F(TextScreenTest, TheCursorIsDrawnOnlyWhileTheFlagIsOnAndTheOutputPageIsShown) {
    screen.setCursorVisible(false);
    EXPECT_FALSE(shown().cursorDrawn);
    screen.selectOutputPage(3);
    screen.setCursorVisible(true);
    EXPECT_FALSE(shown().cursorDrawn) << "output page 3 is not shown";
    screen.selectOutputPage(1);
    EXPECT_TRUE(shown().cursorDrawn);
    ASSERT_FALSE(display.frames.empty());
    EXPECT_TRUE(display.frames.back().cursorDrawn);

    screen.showPage(3);  // not the output page: both cursors are hidden
    EXPECT_FALSE(screen.page(3)->cursorDrawn);
    EXPECT_FALSE(screen.page(1)->cursorDrawn);
}

// drawCursorWhileReading draws or hides the cursor on the shown page by itself, leaving
// cursorFlag() false as setCursorVisible set it.
TEST_F(TextScreenTest, TheLineFieldDrawsTheCursorWithoutTouchingTheFlag) {
    screen.setCursorVisible(false);
    screen.drawCursorWhileReading(true);
    EXPECT_TRUE(shown().cursorDrawn);
    EXPECT_FALSE(screen.cursorFlag());
    screen.drawCursorWhileReading(false);
    EXPECT_FALSE(shown().cursorDrawn);
}

// charText gives a one-byte string of the code, and repeatChar repeats that byte count times, so a
// count of 0 gives an empty string.
TEST(FrameTextTest, CharTextAndRepeatChar) {
    EXPECT_EQ(charText(205), std::string(1, static_cast<char>(205)));
    EXPECT_EQ(repeatChar(3, 176), std::string(3, static_cast<char>(176)));
    EXPECT_EQ(repeatChar(0, 176), "");
}

}  // namespace
}  // namespace kelvodrum
