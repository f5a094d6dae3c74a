#pragma once

// A real terminal emulator (libvterm) in the test process: bytes a program
// sends are replayed into it, and its cells, colours and cursor read back.

#include <vterm.h>

#include <memory>
#include <string_view>

namespace kelvodrum::testing {

class VtermReplay {
public:
    VtermReplay(int rows, int columns) : vterm_(vterm_new(rows, columns), vterm_free) {
        vterm_set_utf8(vterm_.get(), 1);
        screen_ = vterm_obtain_screen(vterm_.get());
        callbacks_.settermprop = &VtermReplay::onTermProp;
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }

    void feed(std::string_view bytes) { vterm_input_write(vterm_.get(), bytes.data(), bytes.size()); }

    // Rows and columns count from 1, as on the program's pages.
    VTermScreenCell cell(int row, int column) const {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
        return cell;
    }
    char32_t glyph(int row, int column) const { return cell(row, column).chars[0]; }
    // The palette index of a colour; -1 for the terminal's default colour.
    static int paletteIndex(const VTermColor& colour, bool foreground) {
        if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
        return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
    }
    int foreground(int row, int column) const { return paletteIndex(cell(row, column).fg, true); }
    int background(int row, int column) const { return paletteIndex(cell(row, column).bg, false); }

    int cursorRow() const { return cursorPosition().row + 1; }
    int cursorColumn() const { return cursorPosition().col + 1; }
    bool cursorVisible() const { return cursorVisible_; }

private:
    VTermPos cursorPosition() const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_.get()), &position);
        return position;
    }
    static int onTermProp(VTermProp property, VTermValue* value, void* user) {
        if (property == VTERM_PROP_CURSORVISIBLE)
            static_cast<VtermReplay*>(user)->cursorVisible_ = value->boolean;
        return 1;
    }

    std::unique_ptr<VTerm, void (*)(VTerm*)> vterm_;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    bool cursorVisible_ = true;
};

}  // namespace kelvodrum::testing
