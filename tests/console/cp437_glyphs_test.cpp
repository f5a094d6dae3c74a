/*
 * Tests the code page 437 glyph tables: the Unicode code point for each byte, its UTF-8 form, the
 * 7-bit fallback that uses DEC special graphics for lines, and whole-text conversion. Each UTF-8
 * form is checked with a small local decoder and with wcwidth, so a UTF-8 locale must be set
 * first. The box-drawing test gives both Unicode and DEC glyphs a set of arms and requires every
 * line-drawing code to keep its arms in 7-bit form.
 */
#include "console/cp437_glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <map>

namespace kelvodrum {
namespace {

struct GlyphCase {
    int code;
    char32_t codePoint;
};

// Control codes 0 to 31 and 127 must come out as pictures rather than controls. Both ends are
// blank-looking: 0 gives a space and 255 gives a no-break space.
TEST(Cp437Glyphs, CodesShowTheirCodePage437Glyph) {
    const GlyphCase cases[] = {
        {0, U' '},     {1, 0x263A},   {7, 0x2022},   {10, 0x25D9},  {13, 0x266A},
        {27, 0x2190},  {32, U' '},    {65, U'A'},    {126, U'~'},   {127, 0x2302},
        {128, 0x00C7}, {176, 0x2591}, {178, 0x2593}, {179, 0x2502}, {181, 0x2561},
        {184, 0x2555}, {190, 0x255B}, {198, 0x255E}, {201, 0x2554}, {205, 0x2550},
        {212, 0x2558}, {213, 0x2552}, {224, 0x03B1}, {248, 0x00B0}, {255, 0x00A0},
    };
    for (const GlyphCase& c : cases) {
        EXPECT_EQ(cp437CodePoint(static_cast<std::uint8_t>(c.code)), c.codePoint) << "code " << c.code;
    }
}

// Decodes one UTF-8 character that must fill the whole text; 0 when it does not.
char32_t decodeWhole(std::string_view bytes) {
    // Widening to unsigned char makes the masks below work on bytes above 0x7F whether char is
    // signed or not.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() == 1 && byte(0) < 0x80) return byte(0);
    const auto continuation = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
    if (bytes.size() == 2 && (byte(0) & 0xE0) == 0xC0 && continuation(1)) {
        const char32_t c = (char32_t{byte(0)} & 0x1F) << 6 | (byte(1) & 0x3F);
        // Overlong forms are rejected: C1 81 decodes to (1 << 6) | 1 = 0x41, which is below 0x80,
        // so the result is 0.
        return c >= 0x80 ? c : 0;
    }
    if (bytes.size() == 3 && (byte(0) & 0xF0) == 0xE0 && continuation(1) && continuation(2)) {
        const char32_t c =
            (char32_t{byte(0)} & 0x0F) << 12 | (char32_t{byte(1)} & 0x3F) << 6 | (byte(2) & 0x3F);
        // Values below 0x800 also have a shorter form, so they give 0 as well.
        return c >= 0x800 ? c : 0;
    }
    // Empty text, four-byte forms and stray continuation bytes all give 0. A glyph outside U+0000
    // to U+FFFF could never match its code point.
    return 0;
}

TEST(Cp437Glyphs, EveryCodeIsOneCellOfValidUtf8AndNoControlCode) {
    // wcwidth answers by the LC_CTYPE locale, so the test stops here if no UTF-8 locale exists.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        const char32_t decoded = decodeWhole(cp437Utf8(byte));
        EXPECT_EQ(decoded, cp437CodePoint(byte)) << "code " << code;
        // wcwidth gives -1 for a non-printable character and 2 for a wide one, so 1 rules out
        // both. A failed decode (0) also fails here, because wcwidth(0) is 0.
        EXPECT_EQ(::wcwidth(static_cast<wchar_t>(decoded)), 1) << "code " << code;
    }
}

TEST(Cp437SevenBit, EveryCodeIsOnePrintableSevenBitByte) {
    // The eleven letters that DEC special graphics draws as corners, tees, crosses and lines.
    constexpr std::string_view decLineGlyphs = "jklmnqtuvwx";
    for (int code = 0; code < 256; ++code) {
        const SevenBitGlyph glyph = cp437SevenBit(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(glyph.byte >= 0x20 && glyph.byte <= 0x7E)
            << "code " << code << " gives " << int{glyph.byte};
        if (glyph.lineDrawing) {
            EXPECT_NE(decLineGlyphs.find(glyph.byte), std::string_view::npos)
                << "code " << code << " is not a DEC line glyph: " << glyph.byte;
        }
        // Printable ASCII passes through as itself and never needs the graphics set.
        if (code >= 32 && code <= 126) {
            EXPECT_EQ(glyph.byte, code);
            EXPECT_FALSE(glyph.lineDrawing) << "code " << code;
        }
    }
}

TEST(Cp437SevenBit, GlyphsWithoutALineFormAreTheirNearestAscii) {
    const std::pair<int, char> cases[] = {
        {0, ' '},   {1, '@'},   {7, '*'},   {10, 'O'},  {13, 'd'},  {24, '^'},  {27, '<'},
        {127, '^'}, {128, 'C'}, {130, 'e'}, {165, 'N'}, {176, ':'}, {177, '%'}, {178, '#'},
        {219, '#'}, {225, 'B'}, {241, '+'}, {248, 'o'}, {255, ' '},
    };
    for (const auto& [code, byte] : cases) {
        const SevenBitGlyph glyph = cp437SevenBit(static_cast<std::uint8_t>(code));
        EXPECT_EQ(glyph.byte, byte) << "code " << code;
        EXPECT_FALSE(glyph.lineDrawing) << "code " << code;
    }
}

// The directions in which a line glyph reaches the cell's edges.
enum Arm { up = 1, down = 2, left = 4, right = 8 };

TEST(Cp437SevenBit, EveryBoxDrawingIsTheDecLineGlyphWithTheSameArms) {
    // Box drawings by Unicode character, single and double lines alike.
    const std::map<char32_t, int> unicodeArms = {
        {0x2500, left | right},
        {0x2502, up | down},
        {0x250C, down | right},
        {0x2510, down | left},
        {0x2514, up | right},
        {0x2518, up | left},
        {0x251C, up | down | right},
        {0x2524, up | down | left},
        {0x252C, down | left | right},
        {0x2534, up | left | right},
        {0x253C, up | down | left | right},
    };
    // Returns 0 for any character that is not a box drawing.
    const auto armsOf = [&](char32_t c) -> int {
        // U+2550 to U+256C: the double and mixed forms, in groups that share arms.
        if (c == 0x2550) return left | right;
        if (c == 0x2551) return up | down;
        // Each group of three holds one shape in its single/double mixes. For example, 0x2552 to
        // 0x2554 are the down-right corners with a double horizontal, a double vertical, or both.
        if (c >= 0x2552 && c <= 0x2554) return down | right;
        if (c >= 0x2555 && c <= 0x2557) return down | left;
        if (c >= 0x2558 && c <= 0x255A) return up | right;
        if (c >= 0x255B && c <= 0x255D) return up | left;
        if (c >= 0x255E && c <= 0x2560) return up | down | right;
        if (c >= 0x2561 && c <= 0x2563) return up | down | left;
        if (c >= 0x2564 && c <= 0x2566) return down | left | right;
        if (c >= 0x2567 && c <= 0x2569) return up | left | right;
        if (c >= 0x256A && c <= 0x256C) return up | down | left | right;
        const auto found = unicodeArms.find(c);
        return found == unicodeArms.end() ? 0 : found->second;
    };
    const std::map<char, int> decArms = {
        {'j', up | left},
        {'k', down | left},
        {'l', down | right},
        {'m', up | right},
        {'n', up | down | left | right},
        {'q', left | right},
        {'t', up | down | right},
        {'u', up | down | left},
        {'v', up | left | right},
        {'w', down | left | right},
        {'x', up | down},
    };
    int boxDrawings = 0;
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        const int arms = armsOf(cp437CodePoint(byte));
        const SevenBitGlyph glyph = cp437SevenBit(byte);
        // The flag must be set exactly for box drawings; shades, blocks and other glyphs use an
        // ASCII byte.
        EXPECT_EQ(glyph.lineDrawing, arms != 0) << "code " << code;
        if (arms == 0 || !glyph.lineDrawing) continue;
        ++boxDrawings;
        EXPECT_EQ(decArms.at(glyph.byte), arms) << "code " << code << " drawn as " << glyph.byte;
    }
    // Code page 437 holds its box drawings at codes 179 to 218, which is 40 codes.
    EXPECT_EQ(boxDrawings, 40);
}

TEST(Cp437TextAsUtf8, AsciiStaysAndEveryOtherCodeIsItsGlyph) {
    EXPECT_EQ(cp437TextAsUtf8("Kelvodrum.DAT"), "Kelvodrum.DAT");
    // Bytes above 0x7F become several UTF-8 bytes: 0x84 becomes the two bytes of U+00E4.
    EXPECT_EQ(cp437TextAsUtf8("M\x84rz \x8eRGER \xe1"), "M\u00e4rz \u00c4RGER \u00df");
    // 0x7F is ASCII, yet it is shown as its glyph rather than sent as DEL.
    EXPECT_EQ(cp437TextAsUtf8("\xb0\x7f"), "\u2591\u2302");
    EXPECT_EQ(cp437TextAsUtf8(""), "");
}

}  // namespace
}  // namespace kelvodrum
