/*
 * Wraps libvterm. feed passes bytes to the emulator, and the screen callbacks record bells, cursor
 * visibility and lines pushed into scrollback on this object. The readers query cells through
 * vterm_screen_get_cell, turning the 1-based rows and columns into libvterm's 0-based positions.
 * Colours come back as palette indexes or negative markers, which biosColour maps into console
 * order.
 */
#include "support/vterm_screen.h"

#include <vterm.h>

#include <stdexcept>

#include "support/utf8_text.h"

namespace kelvodrum::testing {

namespace {

// The emulated terminal answers nothing: replies to queries are dropped.
void discardAnswer(const char*, std::size_t, void*) {}

std::string withoutTrailingBlanks(std::string line) {
    // On an all-blank line find_last_not_of gives npos, npos + 1 wraps to 0, and the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

int paletteIndex(const VTermColor& colour, bool isDefault) {
    if (isDefault) return -1;
    // Only indexed colours carry a palette index; anything else is reported as -2.
    if (VTERM_COLOR_IS_INDEXED(&colour)) return static_cast<int>(colour.indexed.idx);
    return -2;
}

}  // namespace

// Being a friend of VtermScreen, these static callbacks reach its private counters through the
// user pointer registered at construction.
struct VtermScreenCallbacks {
    static int bell(void* user) {
        ++static_cast<VtermScreen*>(user)->bellCount_;
        return 1;
    }
    static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE)
            static_cast<VtermScreen*>(user)->cursorVisible_ = value->boolean;
        return 1;
    }
    static int pushLine(int columns, const VTermScreenCell* cells, void* user) {
        std::string line;
        for (int column = 0; column < columns; ++column) {
            const uint32_t glyph = cells[column].chars[0];
            // Never-written cells hold 0 and become spaces here, as in cell(), so scrollback lines
            // read like screenText rows.
            line += utf8(glyph == 0 ? U' ' : static_cast<char32_t>(glyph));
        }
        static_cast<VtermScreen*>(user)->scrollback_.push_back(withoutTrailingBlanks(std::move(line)));
        return 1;
    }
};

int biosColour(int ansiIndex) {
    // ANSI order: black red green yellow blue magenta cyan white.
    static constexpr int biosOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // Markers below zero pass through unchanged. For ANSI 11, bright yellow: biosOfAnsi[11 % 8] is
    // 6, plus 8 gives 14.
    if (ansiIndex < 0 || ansiIndex > 15) return ansiIndex < 0 ? ansiIndex : -3;
    return biosOfAnsi[ansiIndex % 8] + (ansiIndex >= 8 ? 8 : 0);
}

VtermScreen::VtermScreen(int rows, int columns, Decoding decoding)
    : rows_(rows), columns_(columns), decoding_(decoding), vterm_(vterm_new(rows, columns), &vterm_free) {
    vterm_set_utf8(vterm_.get(), decoding == Decoding::utf8 ? 1 : 0);
    vterm_output_set_callback(vterm_.get(), &discardAnswer, nullptr);
    screen_ = vterm_obtain_screen(vterm_.get());
    // One static table serves every instance; each screen passes itself as the user pointer when
    // the table is registered.
    static const VTermScreenCallbacks callbacks = {
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = &VtermScreenCallbacks::setTermProp,
        .bell = &VtermScreenCallbacks::bell,
        .resize = nullptr,
        .sb_pushline = &VtermScreenCallbacks::pushLine,
        .sb_popline = nullptr,
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // The reset takes effect only after the callbacks are set, so they see the terminal's state
    // from the start.
    vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() = default;

void VtermScreen::feed(std::string_view bytes) {
    unfed_.append(bytes);
    // An unfinished UTF-8 tail stays in unfed_. Feeding E2 82 writes nothing; a later AC sends all
    // three bytes together. singleByte passes everything at once.
    std::size_t whole = decoding_ == Decoding::utf8 ? wholeUtf8Prefix(unfed_) : unfed_.size();
    vterm_input_write(vterm_.get(), unfed_.data(), whole);
    unfed_.erase(0, whole);
}

void VtermScreen::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vterm_.get(), rows, columns);
}

void VtermScreen::checkInside(int row, int column) const {
    if (row < 1 || row > rows_ || column < 1 || column > columns_) {
        throw std::out_of_range("cell " + std::to_string(row) + "," + std::to_string(column) +
                                " is outside the terminal");
    }
}

ScreenCell VtermScreen::cell(int row, int column) const {
    checkInside(row, column);
    VTermScreenCell raw{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
    ScreenCell cell;
    // cell() turns an empty cell into a space, where glyph() returns the raw 0.
    cell.glyph = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
    cell.foreground = paletteIndex(raw.fg, VTERM_COLOR_IS_DEFAULT_FG(&raw.fg));
    cell.background = paletteIndex(raw.bg, VTERM_COLOR_IS_DEFAULT_BG(&raw.bg));
    cell.bold = raw.attrs.bold != 0;
    cell.blink = raw.attrs.blink != 0;
    return cell;
}

char32_t VtermScreen::glyph(int row, int column) const {
    checkInside(row, column);
    VTermScreenCell raw{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
    return raw.chars[0];
}

bool VtermScreen::showsText(int row, int column, std::string_view text) const {
    std::u32string glyphs = decodeUtf8(text);
    // Text running past the right edge gives false here instead of letting cell() throw.
    if (row < 1 || row > rows_ || column < 1 || column + static_cast<int>(glyphs.size()) - 1 > columns_) {
        return false;
    }
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        if (cell(row, column + static_cast<int>(i)).glyph != glyphs[i]) return false;
    }
    return true;
}

std::string VtermScreen::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) text += utf8(cell(row, column).glyph);
    return text;
}

std::string VtermScreen::screenText() const {
    std::string out;
    // Rows are trimmed only here; rowText keeps its trailing blanks.
    for (int row = 1; row <= rows_; ++row) out += withoutTrailingBlanks(rowText(row)) + "\n";
    return out;
}

int VtermScreen::cursorRow() const {
    VTermPos pos{};
    // The cursor position is read from libvterm's state layer rather than the screen layer the
    // cells come from.
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_.get()), &pos);
    return pos.row + 1;
}

int VtermScreen::cursorColumn() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_.get()), &pos);
    return pos.col + 1;
}

}  // namespace kelvodrum::testing
