#include "console/terminal/frame_renderer.h"

#include <algorithm>
#include <array>

#include "console/cp437_glyphs.h"

namespace kelvodrum {

namespace {

constexpr std::array<int, 8> biosToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// The ANSI number (0 to 7) of the low three bits of a BIOS colour: the console
// counts blue as 1 and red as 4, ANSI the other way round.
int ansiColour(int biosColour) { return biosToAnsi[static_cast<std::size_t>(biosColour & 7)]; }

class SgrFields {
public:
    explicit SgrFields(std::string& out) : out_(out) {}
    ~SgrFields() {
        if (!empty_) out_ += 'm';
    }
    void add(int value) {
        out_ += empty_ ? "\x1b[" : ";";
        out_ += std::to_string(value);
        empty_ = false;
    }

private:
    std::string& out_;
    bool empty_ = true;
};

int foreground(std::uint8_t attribute) { return attribute & 0x0F; }
int background(std::uint8_t attribute) { return attribute >> 4; }
bool bright(int colour) { return colour >= 8; }

void addSixteenColourFields(SgrFields& fields, std::optional<std::uint8_t> from, std::uint8_t to) {
    const int fg = foreground(to);
    const int bg = background(to);
    if (!from || foreground(*from) != fg) fields.add((bright(fg) ? 90 : 30) + ansiColour(fg));
    if (!from || background(*from) != bg) fields.add((bright(bg) ? 100 : 40) + ansiColour(bg));
}

void addEightColourFields(SgrFields& fields, std::optional<std::uint8_t> from, std::uint8_t to) {
    const int fg = foreground(to);
    const int bg = background(to);
    if (!from) {
        if (bright(fg)) fields.add(1);
        if (bright(bg)) fields.add(5);
    } else {
        if (bright(foreground(*from)) != bright(fg)) fields.add(bright(fg) ? 1 : 22);
        if (bright(background(*from)) != bright(bg)) fields.add(bright(bg) ? 5 : 25);
    }
    if (!from || ansiColour(foreground(*from)) != ansiColour(fg)) fields.add(30 + ansiColour(fg));
    if (!from || ansiColour(background(*from)) != ansiColour(bg)) fields.add(40 + ansiColour(bg));
}

constexpr std::string_view selectAscii = "\x1b(B";
constexpr std::string_view selectDecSpecialGraphics = "\x1b(0";

}  // namespace

void appendSgr(std::string& out, std::optional<std::uint8_t> from, std::uint8_t to, ColourDepth depth) {
    if (from == to) return;
    SgrFields fields(out);
    // From an unknown pen, start with a reset so that no underline, reverse or
    // other attribute left by an earlier program colours the cells.
    if (!from) fields.add(0);
    if (depth == ColourDepth::sixteen) {
        addSixteenColourFields(fields, from, to);
    } else {
        addEightColourFields(fields, from, to);
    }
}

FrameRenderer::FrameRenderer(ColourDepth depth, int terminalRows, int terminalColumns, GlyphSet glyphs)
    : depth_(depth), glyphs_(glyphs), terminalRows_(terminalRows), terminalColumns_(terminalColumns) {}

void FrameRenderer::resize(int terminalRows, int terminalColumns) {
    terminalRows_ = terminalRows;
    terminalColumns_ = terminalColumns;
    // A terminal that reflowed or scrolled its lines on resizing, or that
    // showed other programs while this one was stopped, is cleared before the
    // page is drawn again, so nothing of that stays around the page.
    clearFirst_ = true;
    pen_.reset();
    characterSet_.reset();
    cursor_.reset();
    cursorVisible_.reset();
}

std::string FrameRenderer::render(const ScreenPage& page) {
    std::string out;
    const bool whole = clearFirst_ || !shown_ || shown_->width != page.width || shown_->height != page.height;
    if (clearFirst_) {
        // Erasing fills the terminal with the pen's background: in the
        // colours of the page's bottom-right cell, an area the terminal has
        // beyond the page shows the page's colours.
        const std::uint8_t margin = page.at(page.height, page.width).attribute;
        appendSgr(out, std::nullopt, margin, depth_);
        out += "\x1b[2J";
        pen_ = margin;
        clearFirst_ = false;
    }
    const int rows = std::min(page.height, terminalRows_);
    const int columns = std::min(page.width, terminalColumns_);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const Cell cell = page.at(row, column);
            if (whole || shown_->at(row, column) != cell) drawCell(out, row, column, cell);
        }
    }
    // Whatever writes to the terminal between frames (the alert, the hand-back
    // bytes) finds it in ASCII.
    if (characterSet_ == CharacterSet::decSpecialGraphics) selectCharacterSet(out, CharacterSet::ascii);
    if (whole) {
        shown_.emplace(page);
    } else {
        shown_->cells = page.cells;
    }
    shown_->cursorRow = page.cursorRow;
    shown_->cursorColumn = page.cursorColumn;
    shown_->cursorDrawn = page.cursorDrawn;
    placeCursor(out, page);
    return out;
}

void FrameRenderer::drawCell(std::string& out, int row, int column, Cell cell) {
    moveTo(out, {row, column});
    appendSgr(out, pen_, cell.attribute, depth_);
    pen_ = cell.attribute;
    if (glyphs_ == GlyphSet::utf8) {
        out += cp437Utf8(cell.code);
    } else {
        const SevenBitGlyph glyph = cp437SevenBit(cell.code);
        selectCharacterSet(out, glyph.lineDrawing ? CharacterSet::decSpecialGraphics : CharacterSet::ascii);
        out += glyph.byte;
    }
    // In the last column the cursor does not advance (autowrap is off, or the
    // terminal waits to wrap): its place is not trusted, the next cell moves it.
    if (column < terminalColumns_) {
        cursor_ = Position{row, column + 1};
    } else {
        cursor_.reset();
    }
}

void FrameRenderer::selectCharacterSet(std::string& out, CharacterSet set) {
    if (characterSet_ == set) return;
    out += set == CharacterSet::ascii ? selectAscii : selectDecSpecialGraphics;
    characterSet_ = set;
}

void FrameRenderer::placeCursor(std::string& out, const ScreenPage& page) {
    if (page.cursorDrawn) {
        // On a terminal smaller than the page the cursor stays on its nearest cell.
        moveTo(out, {std::clamp(page.cursorRow, 1, terminalRows_),
                     std::clamp(page.cursorColumn, 1, terminalColumns_)});
        if (cursorVisible_ != true) out += "\x1b[?25h";
    } else if (cursorVisible_ != false) {
        out += "\x1b[?25l";
    }
    cursorVisible_ = page.cursorDrawn;
}

void FrameRenderer::moveTo(std::string& out, Position target) {
    if (cursor_ == target) return;
    out += "\x1b[";
    out += std::to_string(target.row);
    out += ';';
    out += std::to_string(target.column);
    out += 'H';
    cursor_ = target;
}

}  // namespace kelvodrum
