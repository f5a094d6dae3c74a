#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <optional>

#include "console/key_input.h"
#include "console/scripted_key_port.h"
#include "console/text_screen.h"

namespace kelvodrum {
namespace {

using std::chrono::milliseconds;
using testing::ScriptedKeyPort;

// Keeps only the latest frame shown, so that long lines stay cheap.
class LatestFrameDisplay final : public Display {
public:
    void present(const ScreenPage& shown) override { latest = shown; }
    void alert() override { ++alerts; }

    std::optional<ScreenPage> latest;
    int alerts = 0;
};

class LineEditorTest : public ::testing::Test {
protected:
    static constexpr int width = 80;
    static constexpr int height = 25;

    LineEditorTest() {
        screen.setColor(14, 2);
        screen.clear();
        screen.setCursorVisible(false);
    }

    // The keys arrive 100 ms apart, so that a lone Esc is a key of its own.
    void typeInTurn(const std::vector<std::string>& chunks) {
        milliseconds at = port.clock;
        for (const std::string& chunk : chunks) {
            port.arrive(at, chunk);
            at += milliseconds{100};
        }
    }

    std::string rowText(int row, int column, int length) const {
        std::string text;
        for (int i = 0; i < length; ++i) text += static_cast<char>(screen.page(1)->at(row, column + i).code);
        return text;
    }

    std::pair<int, int> cursor() const { return {screen.cursorRow(), screen.cursorColumn()}; }

    LatestFrameDisplay display;
    TextScreen screen{width, height, display, true};
    ScriptedKeyPort port;
    KeyInput keys{port};
    LineEditor editor{screen, keys};
};

TEST_F(LineEditorTest, BackspaceErasesTheLastCharacterOnScreenAndInTheLine) {
    screen.moveCursor(3, 10);
    port.type(
        "ab\x7f"
        "c\r");
    EXPECT_EQ(editor.readLine(), "ac");
    EXPECT_EQ(rowText(3, 10, 3), "ac ");
    EXPECT_EQ(screen.page(1)->at(3, 11).attribute, 14 + 16 * 2);
    EXPECT_EQ(cursor(), std::make_pair(4, 1));
}

TEST_F(LineEditorTest, EnterAtOnceGivesTheEmptyLine) {
    screen.moveCursor(7, 30);
    port.type("\r");
    EXPECT_EQ(editor.readLine(), "");
    EXPECT_EQ(cursor(), std::make_pair(8, 1));
}

TEST_F(LineEditorTest, KeysThatAreNotCharactersChangeNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"backspace_on_empty_field", {"\x7f", "\x08"}},
        {"esc", {"\x1b"}},
        {"tab_and_shift_tab", {"\t", "\x1b[Z"}},
        {"arrows_and_editing_keys", {"\x1b[A", "\x1bOD", "\x1b[3~", "\x1b[H"}},
        {"function_keys", {"\x1bOP", "\x1b[21~"}},
        {"alt_letter", {"\x1bx"}},
        {"control_codes", {"\x03", "\n", std::string(1, '\0'), "\x1a"}},
        {"reports", {"\x1b[I", "\x1b[<0;5;5M"}},
    };
    for (const Case& c : cases) {
        screen.clear();
        screen.moveCursor(5, 20);
        const std::vector<Cell> before = screen.page(1)->cells;
        std::vector<std::string> typed = c.keys;
        typed.push_back("\r");
        typeInTurn(typed);
        EXPECT_EQ(editor.readLine(), "") << c.name;
        EXPECT_EQ(screen.page(1)->cells, before) << c.name;
        EXPECT_EQ(cursor(), std::make_pair(6, 1)) << c.name;
        EXPECT_EQ(display.alerts, 0) << c.name;
    }
}

TEST_F(LineEditorTest, TextComesBackAsTypedInCodePage437) {
    port.type("out put.dat  \xc3\xa9\r");
    EXPECT_EQ(editor.readLine(), "out put.dat  \x82");
}

TEST_F(LineEditorTest, KeyTypedBeforeTheCallIsTheFirstOfTheLine) {
    port.type("k");
    ASSERT_TRUE(keys.keyPending());
    port.type("\r");
    EXPECT_EQ(editor.readLine(), "k");
}

TEST_F(LineEditorTest, LineWrapsAndBackspaceReturnsToTheRowAbove) {
    screen.moveCursor(5, 79);
    // "abc" puts c at row 6, column 1; two Backspaces erase c and then b in
    // the last column of row 5; "z" then lands where b was.
    port.type(
        "abc\x7f\x7f"
        "z\r");
    EXPECT_EQ(editor.readLine(), "az");
    EXPECT_EQ(rowText(5, 79, 2), "az");
    EXPECT_EQ(rowText(6, 1, 1), " ");
    EXPECT_EQ(cursor(), std::make_pair(7, 1));  // z filled row 5, Enter moved on from row 6
}

TEST_F(LineEditorTest, BackspaceAfterFillingTheBottomRightCellStaysThere) {
    screen.moveCursor(3, 1);
    screen.print("marker");
    screen.moveCursor(height, 79);
    port.type(
        "ab\x7f"
        "z\r");
    EXPECT_EQ(editor.readLine(), "az");
    // Only Enter after the filled bottom-right cell scrolled: two rows.
    EXPECT_EQ(rowText(1, 1, 6), "marker");
    EXPECT_EQ(rowText(height - 2, 79, 2), "az");
    EXPECT_EQ(cursor(), std::make_pair(height, 1));
}

TEST_F(LineEditorTest, BackspaceAfterTheBottomRowScrolled) {
    screen.moveCursor(height, 79);
    // c scrolls the page and lands at the start of the bottom row; two
    // Backspaces erase c and then b, now at the end of the row above.
    port.type(
        "abc\x7f\x7f"
        "z\r");
    EXPECT_EQ(editor.readLine(), "az");
    EXPECT_EQ(rowText(height - 2, 79, 2), "az");
    EXPECT_EQ(rowText(height - 1, 1, 1), " ");
}

TEST_F(LineEditorTest, LineStopsGrowingAtTenThousandBytes) {
    screen.moveCursor(1, 1);
    const std::string full(LineEditor::maxLength, 'x');
    // "q" is over the limit; after Backspace there is room for "y".
    port.type(full +
              "q\x7f"
              "y\r");
    const std::string line = editor.readLine();
    EXPECT_EQ(line.size(), LineEditor::maxLength);
    EXPECT_EQ(line, full.substr(1) + "y");
    // 10000 cells from row 1, column 1 end in the bottom-right cell, where y
    // replaced the last x; Enter after it scrolled two rows.
    EXPECT_EQ(rowText(height - 2, 1, width), std::string(width - 1, 'x') + "y");
    EXPECT_EQ(rowText(height - 1, 1, width), std::string(width, ' '));
}

TEST_F(LineEditorTest, CursorIsDrawnWhileReadingAndHiddenAfter) {
    bool drawnWhileWaiting = false;
    port.onWait = [&] { drawnWhileWaiting = display.latest && display.latest->cursorDrawn; };
    port.arrive(port.clock + std::chrono::milliseconds{5}, "a\r");
    editor.readLine();
    EXPECT_TRUE(drawnWhileWaiting);
    EXPECT_FALSE(screen.page(1)->cursorDrawn);
    EXPECT_FALSE(display.latest->cursorDrawn);
    EXPECT_FALSE(screen.cursorFlag());
}

TEST_F(LineEditorTest, CursorAlreadyOnStaysOn) {
    screen.setCursorVisible(true);
    port.type("a\r");
    editor.readLine();
    EXPECT_TRUE(screen.page(1)->cursorDrawn);
    EXPECT_TRUE(screen.cursorFlag());
}

TEST_F(LineEditorTest, NoCursorIsDrawnWhenReadingOntoAHiddenPage) {
    screen.selectOutputPage(3);
    bool drawnWhileWaiting = false;
    port.onWait = [&] { drawnWhileWaiting = drawnWhileWaiting || screen.page(1)->cursorDrawn; };
    port.arrive(port.clock + std::chrono::milliseconds{5}, "ab\r");
    EXPECT_EQ(editor.readLine(), "ab");
    EXPECT_FALSE(drawnWhileWaiting);
    EXPECT_EQ(static_cast<char>(screen.page(3)->at(1, 2).code), 'b');
}

}  // namespace
}  // namespace kelvodrum
