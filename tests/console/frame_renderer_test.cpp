#include "console/terminal/frame_renderer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/cp437_glyphs.h"
#include "support/vterm_screen.h"

namespace kelvodrum {
namespace {

using testing::ScreenCell;
using testing::VtermScreen;

constexpr std::uint8_t yellowOnGreen = 14 + 16 * 2;

// The ANSI palette index a BIOS colour must arrive as (blue and red swapped,
// brown and cyan swapped, bright ones 8 higher).
int expectedPaletteIndex(int bios) {
    constexpr int lowColours[] = {0, 4, 2, 6, 1, 5, 3, 7};
    return lowColours[bios & 7] + (bios & 8);
}

void write(ScreenPage& page, int row, int column, std::string_view text,
           std::uint8_t attribute = yellowOnGreen) {
    for (char c : text) page.at(row, column++) = Cell{static_cast<std::uint8_t>(c), attribute};
}

// A page like the main menu: yellow on green, text and a double-line frame.
ScreenPage menuPage() {
    ScreenPage page(80, 25, Cell{32, yellowOnGreen});
    write(page, 2, 5, "\xF8\xF8 Kelvodrum.EXE, version 1.1 \xF8");
    write(page, 4, 10, "This program simulates random pick-3 combinations");
    write(page, 15, 16, "\xD5" + std::string(33, '\xCD') + "\xB8");
    write(page, 16, 16, "\xB3  Select your choice:            \xB3");
    write(page, 23, 16, "\xD4" + std::string(33, '\xCD') + "\xBE");
    write(page, 24, 30, " 42 ", 0 + 16 * 14);
    write(page, 25, 30, " 42 ", 14 + 16 * 0);
    return page;
}

// The glyph a terminal shows for a code: its code page 437 glyph in UTF-8, or
// in 7-bit form the ASCII character or DEC special graphics line glyph.
char32_t shownGlyph(std::uint8_t code, GlyphSet glyphs) {
    if (glyphs == GlyphSet::utf8) return cp437CodePoint(code);
    const SevenBitGlyph glyph = cp437SevenBit(code);
    if (!glyph.lineDrawing) return static_cast<char32_t>(glyph.byte);
    constexpr std::string_view decLetters = "jklmnqtuvwx";
    constexpr char32_t decLines[] = {0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x2500,
                                     0x251C, 0x2524, 0x2534, 0x252C, 0x2502};
    const std::size_t at = decLetters.find(glyph.byte);
    return at == std::string_view::npos ? U'?' : decLines[at];
}

// Every cell of the part of the page that fits shows the page's glyph and colours.
void expectShows(const VtermScreen& terminal, const ScreenPage& page, int rows, int columns,
                 GlyphSet glyphs = GlyphSet::utf8) {
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const Cell cell = page.at(row, column);
            ASSERT_EQ(terminal.glyph(row, column), shownGlyph(cell.code, glyphs)) << row << "," << column;
            ASSERT_EQ(terminal.foreground(row, column), expectedPaletteIndex(cell.attribute & 15))
                << row << "," << column;
            ASSERT_EQ(terminal.background(row, column), expectedPaletteIndex(cell.attribute >> 4))
                << row << "," << column;
        }
    }
}

TEST(FrameRenderer, FirstFrameDrawsEveryCellWithItsGlyphAndColours) {
    const ScreenPage page = menuPage();
    FrameRenderer renderer(ColourDepth::sixteen, 25, 80);
    VtermScreen terminal(25, 80);
    terminal.feed(renderer.render(page));
    expectShows(terminal, page, 25, 80);
    EXPECT_FALSE(terminal.cursorVisible());
}

TEST(FrameRenderer, EveryCodeAndAttributeIsAGlyphAndNoContentByteActsAsControl) {
    ScreenPage page(80, 25, Cell{});
    for (int i = 0; i < 80 * 25; ++i) {
        page.cells[static_cast<std::size_t>(i)] =
            Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>((i * 7) % 256)};
    }
    FrameRenderer renderer(ColourDepth::sixteen, 25, 80);
    const std::string bytes = renderer.render(page);

    VtermScreen terminal(25, 80);
    terminal.feed(bytes);
    expectShows(terminal, page, 25, 80);

    // The only control byte is ESC, and each one starts a CSI sequence of the
    // renderer's own: '[', parameters, one final letter. No C1 code appears
    // (bytes 0x80-0x9F only as UTF-8 continuation bytes of a glyph).
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0x1B) {
            ASSERT_EQ(bytes.at(i + 1), '[') << "at " << i;
            std::size_t end = i + 2;
            while (end < bytes.size() &&
                   std::string_view("0123456789;?").find(bytes[end]) != std::string_view::npos) {
                ++end;
            }
            ASSERT_LT(end, bytes.size());
            ASSERT_NE(std::string_view("mHhlJ").find(bytes[end]), std::string_view::npos) << "at " << i;
            i = end;
        } else {
            ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << "control byte " << int{byte} << " at " << i;
            if (byte >= 0x80 && byte < 0xC0) {
                const auto lead = static_cast<unsigned char>(bytes[i - 1]);
                ASSERT_TRUE(lead >= 0x80) << "lone continuation byte at " << i;
            }
        }
    }
}

// A page holding every code with many attributes, so that line glyphs, ASCII
// letters that DEC special graphics would turn into line glyphs, and colour
// changes all follow one another.
ScreenPage everyCodePage() {
    ScreenPage page(80, 25, Cell{});
    for (int i = 0; i < 80 * 25; ++i) {
        page.cells[static_cast<std::size_t>(i)] =
            Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>((i * 7) % 256)};
    }
    return page;
}

TEST(FrameRenderer, SevenBitFramesSendOnlyPrintableAsciiAndTheirOwnSequences) {
    ScreenPage page = everyCodePage();
    FrameRenderer renderer(ColourDepth::sixteen, 25, 80, GlyphSet::sevenBit);
    std::string bytes = renderer.render(page);
    // A second frame starts in the set the first one left: every other cell
    // changes to a code of the other kind.
    for (std::size_t i = 0; i < page.cells.size(); i += 2) page.cells[i].code = i % 4 == 0 ? 'q' : 0xCD;
    const std::string second = renderer.render(page);

    for (const std::string& frame : {bytes, second}) {
        // The only control byte is ESC: either a CSI sequence of the renderer's
        // own ('[', parameters, one final letter) or a character set choice.
        for (std::size_t i = 0; i < frame.size(); ++i) {
            const auto byte = static_cast<unsigned char>(frame[i]);
            if (byte != 0x1B) {
                ASSERT_TRUE(byte >= 0x20 && byte <= 0x7E) << "byte " << int{byte} << " at " << i;
                continue;
            }
            const std::string_view rest = std::string_view(frame).substr(i);
            if (rest.starts_with("\x1b(0") || rest.starts_with("\x1b(B")) {
                i += 2;
                continue;
            }
            ASSERT_EQ(frame.at(i + 1), '[') << "at " << i;
            std::size_t end = i + 2;
            while (end < frame.size() &&
                   std::string_view("0123456789;?").find(frame[end]) != std::string_view::npos) {
                ++end;
            }
            ASSERT_LT(end, frame.size());
            ASSERT_NE(std::string_view("mHhlJ").find(frame[end]), std::string_view::npos) << "at " << i;
            i = end;
        }
        // Every frame hands the terminal over in ASCII.
        EXPECT_LT(frame.rfind("\x1b(0"), frame.rfind("\x1b(B"));
    }

    VtermScreen terminal(25, 80, VtermScreen::Decoding::singleByte);
    terminal.feed(bytes);
    terminal.feed(second);
    expectShows(terminal, page, 25, 80, GlyphSet::sevenBit);
}

TEST(FrameRenderer, SevenBitChangedCellsSwitchTheCharacterSetOnlyWhereTheNextCellNeedsIt) {
    ScreenPage page = menuPage();
    FrameRenderer renderer(ColourDepth::sixteen, 25, 80, GlyphSet::sevenBit);
    VtermScreen terminal(25, 80, VtermScreen::Decoding::singleByte);
    // An earlier program left DEC special graphics selected: the first frame
    // does not trust the terminal's set.
    terminal.feed("\x1b(0");
    const std::string first = renderer.render(page);
    EXPECT_TRUE(first.starts_with("\x1b[1;1H\x1b[0;93;42m\x1b(B ")) << first.substr(0, 20);
    terminal.feed(first);
    expectShows(terminal, page, 25, 80, GlyphSet::sevenBit);

    const auto step = [&](std::string_view expected) {
        const std::string bytes = renderer.render(page);
        EXPECT_EQ(bytes, expected);
        terminal.feed(bytes);
        expectShows(terminal, page, 25, 80, GlyphSet::sevenBit);
    };
    // The letter q where a line was: ASCII, as the frame before left it.
    page.at(16, 16).code = 'q';
    step("\x1b[16;16Hq");
    // The line back: DEC graphics for it alone, ASCII again at the frame's end.
    page.at(16, 16).code = 0xB3;
    step("\x1b[16;16H\x1b(0x\x1b(B");
    // Letters and lines mixed in one run: one switch at each change of kind.
    write(page, 16, 18, "a\xCD\xCD\xBAx \xC9");
    step("\x1b[16;18Ha\x1b(0qqx\x1b(Bx \x1b(0l\x1b(B");
}

TEST(FrameRenderer, SevenBitRedrawAfterAResizeSelectsTheCharacterSetAgain) {
    const ScreenPage page = menuPage();
    FrameRenderer renderer(ColourDepth::sixteen, 25, 80, GlyphSet::sevenBit);
    VtermScreen terminal(25, 80, VtermScreen::Decoding::singleByte);
    terminal.feed(renderer.render(page));
    // While the program was stopped another one selected DEC graphics.
    terminal.feed("\x1b(0");
    renderer.resize(25, 80);
    terminal.feed(renderer.render(page));
    expectShows(terminal, page, 25, 80, GlyphSet::sevenBit);
}

TEST(FrameRenderer, UnchangedFrameWritesNothing) {
    ScreenPage page = menuPage();
    page.cursorDrawn = true;
    page.cursorRow = 17;
    FrameRenderer renderer(ColourDepth::sixteen, 25, 80);
    renderer.render(page);
    EXPECT_EQ(renderer.render(page), "");
}

TEST(FrameRenderer, ChangedCellsAloneAreSentWithOneCursorMovePerRun) {
    ScreenPage page = menuPage();
    FrameRenderer renderer(ColourDepth::sixteen, 25, 80);
    VtermScreen terminal(25, 80);
    terminal.feed(renderer.render(page));

    page.at(5, 10).code = 'A';
    EXPECT_EQ(renderer.render(page), "\x1b[5;10HA");

    write(page, 7, 10, "XYZ");
    page.at(7, 20) = Cell{'Q', 0 + 16 * 2};
    const std::string bytes = renderer.render(page);
    EXPECT_EQ(bytes, "\x1b[7;10HXYZ\x1b[7;20H\x1b[30mQ");

    terminal.feed("\x1b[5;10HA");
    terminal.feed(bytes);
    expectShows(terminal, page, 25, 80);
}

TEST(FrameRenderer, OnASmallerTerminalOnlyTheCellsThatFitAreSentAndNothingScrolls) {
    ScreenPage page = menuPage();
    write(page, 1, 1, "top");
    write(page, 20, 58, "end");  // its last letter lies beyond column 60
    FrameRenderer renderer(ColourDepth::sixteen, 20, 60);
    VtermScreen terminal(20, 60);  // autowrap left on: nothing may wrap or scroll anyway
    terminal.feed(renderer.render(page));
    expectShows(terminal, page, 20, 60);

    page.at(25, 80).code = '#';  // beyond the terminal
    EXPECT_EQ(renderer.render(page), "");
}

TEST(FrameRenderer, DrawnCursorStandsOnThePageCursorAndHiddenCursorIsHidden) {
    ScreenPage page = menuPage();
    page.cursorDrawn = true;
    page.cursorRow = 16;
    page.cursorColumn = 44;
    FrameRenderer renderer(ColourDepth::sixteen, 25, 80);
    VtermScreen terminal(25, 80);
    terminal.feed(renderer.render(page));
    EXPECT_TRUE(terminal.cursorVisible());
    EXPECT_EQ(terminal.cursorRow(), 16);
    EXPECT_EQ(terminal.cursorColumn(), 44);

    // An echo at the cursor, which then moves on: the cell, then the cursor.
    page.at(16, 44).code = 'X';
    page.cursorRow = 17;
    page.cursorColumn = 1;
    const std::string echo = renderer.render(page);
    EXPECT_EQ(echo, "X\x1b[17;1H");
    terminal.feed(echo);
    EXPECT_EQ(terminal.glyph(16, 44), U'X');
    EXPECT_EQ(terminal.cursorRow(), 17);
    EXPECT_EQ(terminal.cursorColumn(), 1);

    page.cursorDrawn = false;
    terminal.feed(renderer.render(page));
    EXPECT_FALSE(terminal.cursorVisible());
}

TEST(FrameRenderer, AfterAResizeTheWholePageIsDrawnOnACleanScreenInThePagesColours) {
    ScreenPage page = menuPage();
    page.at(1, 80).attribute = 0 + 16 * 14;  // a last column in other colours changes nothing
    FrameRenderer renderer(ColourDepth::sixteen, 25, 80);
    renderer.render(page);

    VtermScreen terminal(30, 100);
    terminal.feed("\x1b[44mleft over from the old size\x1b[25;90Hmore\x1b[0m");
    renderer.resize(30, 100);
    terminal.feed(renderer.render(page));
    expectShows(terminal, page, 25, 80);
    EXPECT_EQ(terminal.glyph(1, 1), cp437CodePoint(page.at(1, 1).code));
    // The area beyond the page: blank, in the colours of the page's bottom-right cell.
    for (const auto& [row, column] : {std::pair{1, 81}, {25, 90}, {26, 1}, {30, 100}}) {
        EXPECT_EQ(terminal.glyph(row, column), U'\0') << row << "," << column;
        EXPECT_EQ(terminal.foreground(row, column), expectedPaletteIndex(14)) << row << "," << column;
        EXPECT_EQ(terminal.background(row, column), expectedPaletteIndex(2)) << row << "," << column;
    }
}

TEST(FrameRenderer, EightColourTerminalShowsBrightColoursAsBoldAndBlink) {
    ScreenPage page(80, 25, Cell{32, yellowOnGreen});
    page.at(3, 3) = Cell{'k', 0 + 16 * 14};
    FrameRenderer renderer(ColourDepth::eight, 25, 80);
    VtermScreen terminal(25, 80);
    terminal.feed(renderer.render(page));

    const ScreenCell yellow = terminal.cell(1, 1);
    EXPECT_TRUE(yellow.bold);
    EXPECT_FALSE(yellow.blink);
    EXPECT_EQ(terminal.foreground(1, 1), 3);
    EXPECT_EQ(terminal.background(1, 1), 2);
    const ScreenCell onYellow = terminal.cell(3, 3);
    EXPECT_FALSE(onYellow.bold);
    EXPECT_TRUE(onYellow.blink);
    EXPECT_EQ(terminal.foreground(3, 3), 0);
    EXPECT_EQ(terminal.background(3, 3), 3);
}

struct SgrCase {
    const char* what;
    ColourDepth depth;
    std::optional<std::uint8_t> from;
    std::uint8_t to;
    std::string bytes;
};

constexpr std::uint8_t attribute(int foreground, int background) {
    return static_cast<std::uint8_t>(foreground + 16 * background);
}

TEST(Sgr, BringsThePenToTheAttributeNamingOnlyChangedFields) {
    const auto sixteen = ColourDepth::sixteen;
    const auto eight = ColourDepth::eight;
    const SgrCase cases[] = {
        {"yellow on green from unknown", sixteen, std::nullopt, attribute(14, 2), "\x1b[0;93;42m"},
        {"black on yellow from unknown", sixteen, std::nullopt, attribute(0, 14), "\x1b[0;30;103m"},
        {"light grey on black from unknown", sixteen, std::nullopt, attribute(7, 0), "\x1b[0;37;40m"},
        {"blue and red swap places", sixteen, std::nullopt, attribute(1, 4), "\x1b[0;34;41m"},
        {"cyan and brown", sixteen, std::nullopt, attribute(3, 6), "\x1b[0;36;43m"},
        {"bright blue on bright red", sixteen, std::nullopt, attribute(9, 12), "\x1b[0;94;101m"},
        {"same attribute", sixteen, attribute(14, 2), attribute(14, 2), ""},
        {"foreground only", sixteen, attribute(14, 2), attribute(0, 2), "\x1b[30m"},
        {"background only", sixteen, attribute(14, 2), attribute(14, 0), "\x1b[40m"},
        {"both", sixteen, attribute(0, 14), attribute(14, 0), "\x1b[93;40m"},
        {"linux: yellow on green", eight, std::nullopt, attribute(14, 2), "\x1b[0;1;33;42m"},
        {"linux: black on yellow", eight, std::nullopt, attribute(0, 14), "\x1b[0;5;30;43m"},
        {"linux: bright to dark foreground", eight, attribute(14, 0), attribute(6, 0), "\x1b[22m"},
        {"linux: dark to bright background", eight, attribute(7, 2), attribute(7, 10), "\x1b[5m"},
        {"linux: swap of the summary pair", eight, attribute(0, 14), attribute(14, 0), "\x1b[1;25;33;40m"},
    };
    for (const SgrCase& c : cases) {
        std::string out;
        appendSgr(out, c.from, c.to, c.depth);
        EXPECT_EQ(out, c.bytes) << c.what;
    }
}

}  // namespace
}  // namespace kelvodrum
