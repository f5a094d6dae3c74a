// Drives the text screen, the line input field and the frame renderer with
// arbitrary operations, and replays every frame into a real terminal emulator
// (libvterm).
//
// What must hold for every input:
// - nothing crashes, leaks or overflows;
// - after every frame the emulator shows the shown page cell for cell, in the
//   part of the page that fits the terminal: each cell's glyph and colours
//   (bright colours as bold and blink on an eight-colour terminal), and the
//   cursor where the page has it (on its nearest cell when it lies beyond the
//   terminal), visible exactly when the page draws it;
// - after a resize, the next frame alone brings a fresh terminal to the page;
// - the line field returns exactly the printable bytes typed, less those
//   erased, at most its limit.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "console/cp437_glyphs.h"
#include "console/key_input.h"
#include "console/line_editor.h"
#include "console/terminal/frame_renderer.h"
#include "console/text_screen.h"
#include "support/vterm_screen.h"

namespace {

using namespace kelvodrum;
using testing::ScreenCell;
using testing::VtermScreen;

void failRule(const char* rule, int line) {
    std::fprintf(stderr, "rule broken at line %d: %s\n", line, rule);
    std::abort();
}
#define REQUIRE(rule) ((rule) ? void() : failRule(#rule, __LINE__))

// The palette index a console colour arrives as: ANSI orders the low eight
// differently (blue and red, brown and cyan swapped).
int ansiIndex(int console) {
    constexpr int lowColours[] = {0, 4, 2, 6, 1, 5, 3, 7};
    return lowColours[console & 7] + (console & 8);
}

// The terminal: every frame goes through the renderer into the emulator, which
// must then show the page.
class EmulatedTerminal final : public Display {
public:
    EmulatedTerminal(ColourDepth depth, int rows, int columns)
        : depth_(depth),
          rows_(rows),
          columns_(columns),
          renderer_(depth, rows, columns),
          emulator_(std::make_unique<VtermScreen>(rows, columns)) {}

    void present(const ScreenPage& shown) override {
        emulator_->feed(renderer_.render(shown));
        expectShows(shown);
    }
    void alert() override {}

    // The terminal takes a new size: a fresh emulator of that size gets only
    // the page drawn again, as a terminal that reflowed its lines would.
    void resize(int rows, int columns) {
        rows_ = rows;
        columns_ = columns;
        renderer_.resize(rows, columns);
        emulator_ = std::make_unique<VtermScreen>(rows, columns);
        if (const ScreenPage* shown = renderer_.shownPage()) {
            // A copy: the render replaces the page it points to.
            const ScreenPage page = *shown;
            emulator_->feed(renderer_.render(page));
            expectShows(page);
        }
    }

private:
    void expectShows(const ScreenPage& page) const {
        const int rows = std::min(page.height, rows_);
        const int columns = std::min(page.width, columns_);
        for (int row = 1; row <= rows; ++row) {
            for (int column = 1; column <= columns; ++column) {
                const Cell cell = page.at(row, column);
                const ScreenCell shown = emulator_->cell(row, column);
                REQUIRE(emulator_->glyph(row, column) == cp437CodePoint(cell.code));
                const int foreground = cell.attribute & 15;
                const int background = cell.attribute >> 4;
                const int shownForeground = shown.foreground;
                const int shownBackground = shown.background;
                if (depth_ == ColourDepth::sixteen) {
                    REQUIRE(shownForeground == ansiIndex(foreground));
                    REQUIRE(shownBackground == ansiIndex(background));
                } else {
                    REQUIRE(shownForeground == ansiIndex(foreground & 7));
                    REQUIRE(shownBackground == ansiIndex(background & 7));
                    REQUIRE(shown.bold == ((foreground & 8) != 0));
                    REQUIRE(shown.blink == ((background & 8) != 0));
                }
            }
        }
        REQUIRE(emulator_->cursorVisible() == page.cursorDrawn);
        if (page.cursorDrawn) {
            REQUIRE(emulator_->cursorRow() == std::clamp(page.cursorRow, 1, rows_));
            REQUIRE(emulator_->cursorColumn() == std::clamp(page.cursorColumn, 1, columns_));
        }
    }

    ColourDepth depth_;
    int rows_;
    int columns_;
    FrameRenderer renderer_;
    std::unique_ptr<VtermScreen> emulator_;
};

// Key bytes typed into the line field, all there at once, Enter at the end.
class TypedKeys final : public KeyPort {
public:
    void type(std::string bytes) { waiting_ += bytes; }

    std::size_t readAvailable(std::uint8_t* buffer, std::size_t size) override {
        const std::size_t count = std::min(size, waiting_.size());
        std::memcpy(buffer, waiting_.data(), count);
        waiting_.erase(0, count);
        return count;
    }
    void discardWaiting() override { waiting_.clear(); }
    std::chrono::milliseconds now() override { return std::chrono::milliseconds{1000}; }
    // Every byte is there from the start and the field ends with Enter: a
    // wait for more is a fault.
    void waitForInput(std::optional<std::chrono::milliseconds>) override {
        failRule("the line field waited for a key that was never typed", __LINE__);
    }

private:
    std::string waiting_;
};

// The line the field must return for plain keys (no Esc, no UTF-8, no NUL):
// Enter ends it, Backspace (8 or 127) erases, other controls are ignored.
std::string expectedLine(const std::string& typed) {
    std::string line;
    for (const char byte : typed) {
        const auto code = static_cast<unsigned char>(byte);
        if (code == 13) break;
        if (code == 8 || code == 127) {
            if (!line.empty()) line.pop_back();
        } else if (code >= 32 && line.size() < LineEditor::maxLength) {
            line.push_back(byte);
        }
    }
    return line;
}

// A key text typed with only plain bytes: no Esc, no byte above 127, no NUL.
std::string plainKeyBytes(FuzzedDataProvider& input) {
    std::string bytes = input.ConsumeRandomLengthString(64);
    for (char& byte : bytes) {
        const auto code = static_cast<unsigned char>(byte) & 0x7f;
        byte = static_cast<char>(code == 0x1b || code == 0 ? 'e' : code);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const ColourDepth depth = input.ConsumeBool() ? ColourDepth::sixteen : ColourDepth::eight;
    const int pageColumns = input.ConsumeIntegralInRange(80, 100);
    const int pageRows = input.ConsumeIntegralInRange(24, 30);
    EmulatedTerminal terminal(depth, input.ConsumeIntegralInRange(10, 32),
                              input.ConsumeIntegralInRange(20, 110));
    TextScreen screen(pageColumns, pageRows, terminal, input.ConsumeBool());
    TypedKeys port;
    KeyInput keys(port);
    LineEditor field(screen, keys);

    int operations = 0;
    while (input.remaining_bytes() > 0 && ++operations <= 200) {
        switch (input.ConsumeIntegralInRange(0, 11)) {
            case 0: {
                const int foreground = input.ConsumeIntegralInRange(-1, 16);
                screen.setColor(foreground, input.ConsumeIntegralInRange(-1, 16));
                break;
            }
            case 1:
                screen.clear();
                break;
            case 2: {
                const int row = input.ConsumeIntegralInRange(0, pageRows + 1);
                screen.moveCursor(row, input.ConsumeIntegralInRange(0, pageColumns + 1));
                break;
            }
            case 3:
                screen.print(input.ConsumeRandomLengthString(300));
                break;
            case 4:
                screen.newLine();
                break;
            case 5:
                screen.setCursorVisible(input.ConsumeBool());
                break;
            case 6:
                screen.selectOutputPage(input.ConsumeIntegralInRange(0, 9));
                break;
            case 7:
                screen.showPage(input.ConsumeIntegralInRange(0, 9));
                break;
            case 8: {
                const int source = input.ConsumeIntegralInRange(0, 9);
                screen.copyPage(source, input.ConsumeIntegralInRange(0, 9));
                break;
            }
            case 9:
                screen.beep();
                break;
            case 10: {
                const std::string typed = plainKeyBytes(input) + "\r";
                keys.flushKeys();
                port.type(typed);
                REQUIRE(field.readLine() == expectedLine(typed));
                break;
            }
            default: {
                const int rows = input.ConsumeIntegralInRange(10, 32);
                terminal.resize(rows, input.ConsumeIntegralInRange(20, 110));
                break;
            }
        }
    }
    return 0;
}
