#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvodrum {

// One character position: a code page 437 byte and a colour attribute
// (foreground + 16 * background).
struct Cell {
    std::uint8_t code = 32;
    std::uint8_t attribute = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A grid of cells with its own cursor. Rows and columns count from 1.
struct ScreenPage {
    int width = 80;
    int height = 25;
    std::vector<Cell> cells;
    int cursorRow = 1;
    int cursorColumn = 1;
    // Whether the terminal draws this page's cursor while the page is shown.
    bool cursorDrawn = false;

    ScreenPage(int w, int h, Cell fill);
    Cell& at(int row, int column) {
        return cells[static_cast<std::size_t>((row - 1) * width + (column - 1))];
    }
    const Cell& at(int row, int column) const {
        return cells[static_cast<std::size_t>((row - 1) * width + (column - 1))];
    }
};

// Where the shown page goes: the terminal back end, or a stand-in in tests.
class Display {
public:
    virtual ~Display() = default;
    // The shown page may have changed: bring the terminal up to date with it,
    // in one write.
    virtual void present(const ScreenPage& shown) = 0;
    // The system's alert sound; returns at once.
    virtual void alert() = 0;
};

// Up to eight pages of character cells, one of them shown, one receiving all
// drawing, with one pair of current colours and the cursor flag.
class TextScreen {
public:
    static constexpr int pageCount = 8;

    // Page 1 gets the given size; pages 2 to 8 are made on first use.
    TextScreen(int width, int height, Display& display, bool cursorOn);

    void setColor(int foreground, int background);
    void clear();
    void moveCursor(int row, int column);
    void print(std::string_view text);
    void newLine();
    void setCursorVisible(bool on);
    void selectOutputPage(int page);
    void showPage(int page);
    void copyPage(int source, int destination);
    void beep();

    // For the line input field: draw (or stop drawing) the cursor of the
    // output page while it is the shown page, leaving the cursor flag alone.
    void drawCursorWhileReading(bool drawn);

    int foreground() const { return foreground_; }
    int background() const { return background_; }
    std::uint8_t attribute() const { return static_cast<std::uint8_t>(foreground_ + 16 * background_); }
    bool cursorFlag() const { return cursorFlag_; }
    bool pendingWrap() const { return pendingWrap_; }
    int outputPageNumber() const { return outputPage_; }
    int shownPageNumber() const { return shownPage_; }
    int width() const;
    int height() const;
    int cursorRow() const;
    int cursorColumn() const;
    // The page, or nullptr when it has not been made yet.
    const ScreenPage* page(int number) const;

private:
    ScreenPage* pageFor(int number);  // makes pages 2 to 8 on first use
    ScreenPage& output();
    void scrollUp(ScreenPage& page);
    void presentIfShown(const ScreenPage& page);

    Display& display_;
    std::array<std::unique_ptr<ScreenPage>, pageCount> pages_;
    int foreground_ = 7;
    int background_ = 0;
    int outputPage_ = 1;
    int shownPage_ = 1;
    bool cursorFlag_ = true;
    bool pendingWrap_ = false;
};

// A text of one byte with the given code.
std::string charText(int code);
// A text of count copies of the byte with the given code.
std::string repeatChar(int count, int code);

}  // namespace kelvodrum
