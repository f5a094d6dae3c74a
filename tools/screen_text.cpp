/*
 * Turns terminal screens into plain text, one line per row with trailing blanks removed.
 * screenText reads a live session row by row. screenTextAtFirstSight feeds a recorded transcript
 * into a fresh libvterm screen one UTF-8 character at a time, checking after each character
 * whether the wanted text stands at the given cell. It returns that screen's text at the first
 * match, so a screen that was soon overwritten can still be captured.
 */
#include "screen_text.h"

#include <vterm.h>

#include <memory>

#include "e2e/pty_session.h"

namespace kelvodrum::tools {

namespace {

std::string withoutTrailingBlanks(std::string line) {
    // For a blank line, find_last_not_of gives npos, npos + 1 wraps to 0, and the whole line is
    // erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// The length of the UTF-8 character that starts with this byte; a stray
// continuation byte counts as one.
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = utf8Length(lead);
        // The lead byte keeps 7 - length bits: for lead 0xC3 the mask is 0x1F, and with
        // continuation byte 0xA9 the result is (0x03 << 6) | 0x29 = 0xE9.
        char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        // A sequence cut off at the end is decoded from the bytes that are there, and i then steps
        // past the end, which ends the loop.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out.push_back(codePoint);
        i += length;
    }
    return out;
}

// A bare libvterm screen that the transcript is replayed into.
class ReplayTerminal {
public:
    ReplayTerminal(int rows, int columns)
        : rows_(rows), columns_(columns), terminal_(vterm_new(rows, columns), &vterm_free) {
        vterm_set_utf8(terminal_.get(), 1);
        // Answers to the program's queries go nowhere.
        vterm_output_set_callback(
            terminal_.get(), [](const char*, std::size_t, void*) {}, nullptr);
        screen_ = vterm_obtain_screen(terminal_.get());
        vterm_screen_reset(screen_, 1);
    }

    void write(std::string_view bytes) { vterm_input_write(terminal_.get(), bytes.data(), bytes.size()); }

    char32_t glyph(int row, int column) const {
        VTermScreenCell cell{};
        // libvterm counts from 0, so the 1-based row and column are shifted here.
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
        // An empty cell reads as a space, so runs of blanks compare and print as spaces.
        return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    }

    bool shows(int row, int column, const std::u32string& glyphs) const {
        // Text that would run past the right edge or sit off the screen never matches.
        if (row < 1 || row > rows_ || column < 1 || column + static_cast<int>(glyphs.size()) - 1 > columns_) {
            return false;
        }
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (glyph(row, column + static_cast<int>(i)) != glyphs[i]) return false;
        }
        return true;
    }

    std::string text() const {
        std::string out;
        for (int row = 1; row <= rows_; ++row) {
            std::string line;
            for (int column = 1; column <= columns_; ++column) line += e2e::utf8(glyph(row, column));
            out += withoutTrailingBlanks(std::move(line)) + "\n";
        }
        return out;
    }

private:
    int rows_;
    int columns_;
    std::unique_ptr<VTerm, void (*)(VTerm*)> terminal_;
    VTermScreen* screen_ = nullptr;
};

}  // namespace

std::string screenText(const e2e::PtySession& session) {
    std::string out;
    for (int row = 1; row <= session.rows(); ++row) out += withoutTrailingBlanks(session.rowText(row)) + "\n";
    return out;
}

std::string screenTextAtFirstSight(std::string_view transcript, int rows, int columns, int row, int column,
                                   std::string_view text) {
    const std::u32string glyphs = decodeUtf8(text);
    ReplayTerminal terminal(rows, columns);
    while (!transcript.empty()) {
        // libvterm garbles a character whose bytes arrive in separate writes.
        std::size_t length =
            std::min(utf8Length(static_cast<unsigned char>(transcript[0])), transcript.size());
        terminal.write(transcript.substr(0, length));
        transcript.remove_prefix(length);
        // Checked after every character, so the screen that comes back is the first one on which
        // the text is whole.
        if (terminal.shows(row, column, glyphs)) return terminal.text();
    }
    return {};
}

}  // namespace kelvodrum::tools
