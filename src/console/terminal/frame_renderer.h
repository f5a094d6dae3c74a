#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/terminal/terminal_kind.h"
#include "console/text_screen.h"

namespace kelvodrum {

// Appends the SGR sequence that brings the terminal's pen from the attribute
// `from` (foreground + 16 * background; nullopt when the pen is not known) to
// `to`, naming only the fields that change. Appends nothing when they are equal.
void appendSgr(std::string& out, std::optional<std::uint8_t> from, std::uint8_t to, ColourDepth depth);

// Turns the shown page into the bytes that bring a terminal up to date with it.
// It remembers what the terminal shows (cells, pen colours, cursor position and
// visibility) and sends only what changed: a cursor move only where the next
// cell is not the one after the last cell written, SGR only for the colour
// fields that change, and every cell as the glyph of its code page 437 code in
// the terminal's glyph set, so no byte of the page ever reaches the terminal
// raw. In the 7-bit set a cell's byte means a glyph only together with the
// character set the terminal has selected: the renderer tracks that set and
// switches it (ESC ( 0 for DEC special graphics, ESC ( B for ASCII) only where
// the next cell needs the other one, and ends every frame in ASCII.
class FrameRenderer {
public:
    FrameRenderer(ColourDepth depth, int terminalRows, int terminalColumns, GlyphSet glyphs = GlyphSet::utf8);

    // The terminal changed size, or its content was disturbed (the program was
    // stopped and resumed): what it shows is no longer known. The next frame
    // clears the terminal in the colours of the page's bottom-right cell (where
    // every screen has its own colours), so that an area the terminal has
    // beyond the page shows them too, and draws every cell.
    void resize(int terminalRows, int terminalColumns);

    // The bytes of one frame that show `page`. Cells beyond the terminal's size
    // are not sent. Empty when the terminal already shows the page as it is.
    std::string render(const ScreenPage& page);

    // The last page rendered, or nullptr before the first frame.
    const ScreenPage* shownPage() const { return shown_ ? &*shown_ : nullptr; }
    int terminalRows() const { return terminalRows_; }

private:
    struct Position {
        int row;
        int column;
        friend bool operator==(const Position&, const Position&) = default;
    };

    enum class CharacterSet { ascii, decSpecialGraphics };

    void drawCell(std::string& out, int row, int column, Cell cell);
    void selectCharacterSet(std::string& out, CharacterSet set);
    void placeCursor(std::string& out, const ScreenPage& page);
    void moveTo(std::string& out, Position target);

    ColourDepth depth_;
    GlyphSet glyphs_;
    int terminalRows_;
    int terminalColumns_;
    // The page as last sent; nullopt when the terminal's content is unknown.
    std::optional<ScreenPage> shown_;
    bool clearFirst_ = false;
    std::optional<std::uint8_t> pen_;
    // The set the terminal shows 7-bit bytes from; nullopt when not known (at
    // start-up, where an earlier program may have left DEC graphics selected,
    // and after resize()).
    std::optional<CharacterSet> characterSet_;
    std::optional<Position> cursor_;
    std::optional<bool> cursorVisible_;
};

}  // namespace kelvodrum
