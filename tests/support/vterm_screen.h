#pragma once

// A real terminal emulator (libvterm) in the test process: the bytes a program
// sends go in, and its cells, colours, cursor and bells are read back the way
// a user's terminal would show them. Rows and columns count from 1.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace kelvodrum::testing {

// One cell as the terminal shows it: a blank where nothing was written.
// Colours are palette indexes as the program selected them, -1 where the
// terminal's default colour is in use and -2 for a direct RGB colour.
struct ScreenCell {
    char32_t glyph = U' ';
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
};

// The console colour number (BIOS order: 1 blue, 4 red, 14 yellow) of an ANSI
// palette index (1 red, 4 blue, 11 bright yellow). The negative markers of
// ScreenCell stay as they are; an index above 15 has no console colour and
// gives -3.
int biosColour(int ansiIndex);

class VtermScreen {
public:
    // How the terminal reads the bytes it gets: as UTF-8, or one byte per
    // character with 0x80 to 0x9F as C1 controls, as in a Latin-1 locale.
    enum class Decoding { utf8, singleByte };

    VtermScreen(int rows, int columns, Decoding decoding = Decoding::utf8);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    // Bytes as they arrive. libvterm 0.1.4 garbles a UTF-8 character whose
    // bytes come in two separate writes, so an unfinished one is held back
    // until the rest is fed.
    void feed(std::string_view bytes);
    void resize(int rows, int columns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // Throws std::out_of_range outside the terminal.
    ScreenCell cell(int row, int column) const;
    // The code point stored in the cell: 0 where nothing was written since it
    // was last erased.
    char32_t glyph(int row, int column) const;
    int foreground(int row, int column) const { return cell(row, column).foreground; }
    int background(int row, int column) const { return cell(row, column).background; }

    // Whether the cells from row, column on show the UTF-8 text.
    bool showsText(int row, int column, std::string_view text) const;
    // The row as UTF-8, every cell one glyph, trailing blanks kept.
    std::string rowText(int row) const;
    // The whole screen as plain text: one line per row, trailing blanks left off.
    std::string screenText() const;

    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const { return cursorVisible_; }
    int bellCount() const { return bellCount_; }
    // Rows that scrolled off the top of the terminal.
    int scrolledOffRows() const { return static_cast<int>(scrollback_.size()); }
    // Those rows as the terminal's scrollback keeps them, oldest first: UTF-8,
    // every cell one glyph, trailing blanks left off.
    const std::vector<std::string>& scrollback() const { return scrollback_; }

private:
    void checkInside(int row, int column) const;

    friend struct VtermScreenCallbacks;

    int rows_;
    int columns_;
    Decoding decoding_;
    std::unique_ptr<VTerm, void (*)(VTerm*)> vterm_;
    VTermScreen* screen_ = nullptr;
    bool cursorVisible_ = true;
    int bellCount_ = 0;
    std::vector<std::string> scrollback_;
    std::string unfed_;  // the start of a character whose other bytes are still to come
};

}  // namespace kelvodrum::testing
