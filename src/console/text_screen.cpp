/*
 * Keeps up to eight pages of character cells and sends every drawing call to the output page,
 * which need not be the shown one. After each change, presentIfShown passes the page to the
 * Display only when it is the shown page, so a hidden page can be composed unseen and then brought
 * into view by showPage or copyPage. Text that fills the bottom-right cell sets a pending wrap
 * instead of scrolling; the scroll happens only when more text or a new line follows. The cursor
 * flag and each page's cursorDrawn together decide whether the terminal draws a cursor.
 */
#include "console/text_screen.h"

#include <algorithm>

namespace kelvodrum {

namespace {

constexpr int firstPage = 1;
constexpr int blank = 32;
// A page is copied in blocks of whole rows of at most this many cells, and the
// shown page is brought up to date after each block. On every page up to 125
// rows of 80 columns that is one block, so a screen appears at once. A taller
// page arrives from the top in a few frames, as the console's own copy
// (which takes at most this many cells a call) has always shown it; copying
// it in one piece would be no faster to see and would change those frames.
constexpr int copyBlockCells = 10000;

// Page numbers run from 1 to pageCount and index pages_ at number - 1.
bool validPage(int number) { return number >= firstPage && number <= TextScreen::pageCount; }
bool validColour(int colour) { return colour >= 0 && colour <= 15; }

}  // namespace

ScreenPage::ScreenPage(int w, int h, Cell fill)
    : width(w), height(h), cells(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

TextScreen::TextScreen(int width, int height, Display& display, bool cursorOn)
    : display_(display), cursorFlag_(cursorOn) {
    pages_[0] = std::make_unique<ScreenPage>(width, height, Cell{blank, attribute()});
    pages_[0]->cursorDrawn = cursorOn;
}

ScreenPage* TextScreen::pageFor(int number) {
    if (!validPage(number)) return nullptr;
    auto& slot = pages_[static_cast<std::size_t>(number - 1)];
    if (!slot) {
        const ScreenPage& model = output();
        // A new page takes the output page's size but is filled with attribute 0x07 (foreground 7
        // on background 0), not the current colours.
        slot = std::make_unique<ScreenPage>(model.width, model.height, Cell{blank, 0x07});
    }
    return slot.get();
}

// outputPage_ only ever takes a number that pageFor has already made, so this slot is never empty.
ScreenPage& TextScreen::output() { return *pages_[static_cast<std::size_t>(outputPage_ - 1)]; }

const ScreenPage* TextScreen::page(int number) const {
    return validPage(number) ? pages_[static_cast<std::size_t>(number - 1)].get() : nullptr;
}

int TextScreen::width() const { return pages_[0]->width; }
int TextScreen::height() const { return pages_[0]->height; }
int TextScreen::cursorRow() const { return page(outputPage_)->cursorRow; }
int TextScreen::cursorColumn() const { return page(outputPage_)->cursorColumn; }

void TextScreen::presentIfShown(const ScreenPage& changed) {
    // Matched by address: the changed page is presented only if it is the very page object being
    // shown.
    if (&changed == page(shownPage_)) display_.present(changed);
}

void TextScreen::setColor(int foreground, int background) {
    if (validColour(foreground)) foreground_ = foreground;
    if (validColour(background)) background_ = background;
}

void TextScreen::clear() {
    ScreenPage& page = output();
    std::fill(page.cells.begin(), page.cells.end(), Cell{blank, attribute()});
    page.cursorRow = 1;
    page.cursorColumn = 1;
    pendingWrap_ = false;
    presentIfShown(page);
}

void TextScreen::moveCursor(int row, int column) {
    ScreenPage& page = output();
    // Row and column are checked separately, so moveCursor(30, 5) on a 25-row page moves only the
    // column.
    if (row >= 1 && row <= page.height) page.cursorRow = row;
    if (column >= 1 && column <= page.width) page.cursorColumn = column;
    pendingWrap_ = false;
    presentIfShown(page);
}

void TextScreen::scrollUp(ScreenPage& page) {
    const auto rowCells = static_cast<std::ptrdiff_t>(page.width);
    // Shifts every row up by one; the freed bottom row is blanked with the current attribute.
    std::copy(page.cells.begin() + rowCells, page.cells.end(), page.cells.begin());
    std::fill(page.cells.end() - rowCells, page.cells.end(), Cell{blank, attribute()});
}

void TextScreen::print(std::string_view text) {
    ScreenPage& page = output();
    while (!text.empty()) {
        // The scroll deferred by a full bottom row happens only now that more text follows.
        if (pendingWrap_) {
            scrollUp(page);
            pendingWrap_ = false;
            page.cursorRow = page.height;
            page.cursorColumn = 1;
        }
        // One row segment: as much of the text as fits from the cursor on.
        const auto room = static_cast<std::size_t>(page.width - page.cursorColumn + 1);
        const std::size_t count = std::min(room, text.size());
        Cell* cell = &page.at(page.cursorRow, page.cursorColumn);
        for (std::size_t i = 0; i < count; ++i)
            cell[i] = Cell{static_cast<std::uint8_t>(text[i]), attribute()};
        text.remove_prefix(count);
        if (count == room) {
            page.cursorColumn = 1;
            if (page.cursorRow < page.height) {
                ++page.cursorRow;
            } else {
                // On the bottom row the full row stays in view; the cursor sits at column 1 of it
                // until the next print or newLine scrolls.
                pendingWrap_ = true;
            }
        } else {
            page.cursorColumn += static_cast<int>(count);
        }
        // The display is updated after each row segment, not once per call.
        presentIfShown(page);
    }
}

void TextScreen::newLine() {
    ScreenPage& page = output();
    if (page.cursorRow < page.height) {
        ++page.cursorRow;
    } else {
        // With a pending wrap the page scrolls twice: once for the deferred wrap and once for the
        // new line. This leaves an empty row, as a full row followed by newLine does higher up.
        if (pendingWrap_) {
            scrollUp(page);
            pendingWrap_ = false;
        }
        scrollUp(page);
    }
    page.cursorColumn = 1;
    presentIfShown(page);
}

void TextScreen::setCursorVisible(bool on) {
    cursorFlag_ = on;
    // A hidden output page only has its flag stored; selectOutputPage or showPage applies it
    // later.
    if (outputPage_ == shownPage_) {
        ScreenPage& page = output();
        page.cursorDrawn = on;
        presentIfShown(page);
    }
}

void TextScreen::drawCursorWhileReading(bool drawn) {
    if (outputPage_ != shownPage_) return;
    ScreenPage& page = output();
    page.cursorDrawn = drawn;
    presentIfShown(page);
}

void TextScreen::selectOutputPage(int number) {
    ScreenPage* page = pageFor(number);
    if (!page) return;
    outputPage_ = number;
    // The cursor is drawn only when the new output page is also the shown one and the flag is on.
    page->cursorDrawn = number == shownPage_ && cursorFlag_;
    presentIfShown(*page);
}

void TextScreen::showPage(int number) {
    // Asking for the page already shown does nothing, not even a present.
    if (number == shownPage_) return;
    ScreenPage* page = pageFor(number);
    if (!page) return;
    if (number == outputPage_) {
        page->cursorDrawn = cursorFlag_;
    } else {
        // When the output page is hidden, neither it nor the newly shown page draws a cursor.
        page->cursorDrawn = false;
        output().cursorDrawn = false;
    }
    shownPage_ = number;
    display_.present(*page);
}

void TextScreen::copyPage(int source, int destination) {
    ScreenPage* from = pageFor(source);
    ScreenPage* to = pageFor(destination);
    // pageFor may already have made one of the pages before an invalid number or an identical pair
    // makes this return.
    if (!from || !to || from == to) return;
    const int rows = std::min(from->height, to->height);
    const int columns = std::min(from->width, to->width);
    // With width 80, blockRows is 10000 / 80 = 125. A 25-row page is clamped to one block of 25
    // rows, while a 200-row page copies rows 1–125 and then 126–200, with a present after each if
    // the destination is shown.
    const int blockRows = std::clamp(copyBlockCells / from->width, 1, rows);
    for (int first = 1; first <= rows; first += blockRows) {
        const int last = std::min(rows, first + blockRows - 1);
        for (int row = first; row <= last; ++row) {
            std::copy_n(&from->at(row, 1), columns, &to->at(row, 1));
        }
        presentIfShown(*to);
    }
}

void TextScreen::beep() { display_.alert(); }

std::string charText(int code) { return std::string(1, static_cast<char>(code)); }

std::string repeatChar(int count, int code) {
    // A count of zero or less gives an empty text.
    return count > 0 ? std::string(static_cast<std::size_t>(count), static_cast<char>(code)) : std::string();
}

}  // namespace kelvodrum
