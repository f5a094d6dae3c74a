#include "console/cp437_glyphs.h"

#include <array>

namespace kelvodrum {
namespace {

// Glyphs of codes 0 to 31 and 127; 32 to 126 are ASCII.
constexpr std::array<char32_t, 32> lowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0-7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 8-15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 16-23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 24-31
};
constexpr char32_t houseGlyph = 0x2302;  // code 127

// Glyphs of codes 128 to 255.
constexpr std::array<char32_t, 128> highGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248
};

constexpr char32_t codePointOf(unsigned code) {
    if (code < 32) return lowGlyphs[code];
    if (code == 127) return houseGlyph;
    if (code < 128) return code;
    return highGlyphs[code - 128];
}

// One glyph's UTF-8 form; every glyph of the table is below U+10000, so three
// bytes are enough.
struct Utf8Glyph {
    std::array<char, 3> bytes{};
    std::uint8_t length = 0;
};

constexpr Utf8Glyph encode(char32_t c) {
    Utf8Glyph glyph;
    if (c < 0x80) {
        glyph.bytes[0] = static_cast<char>(c);
        glyph.length = 1;
    } else if (c < 0x800) {
        glyph.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        glyph.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        glyph.length = 2;
    } else {
        glyph.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        glyph.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        glyph.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        glyph.length = 3;
    }
    return glyph;
}

constexpr std::array<Utf8Glyph, 256> buildUtf8Table() {
    std::array<Utf8Glyph, 256> table{};
    for (unsigned code = 0; code < 256; ++code) table[code] = encode(codePointOf(code));
    return table;
}

constexpr std::array<Utf8Glyph, 256> utf8Table = buildUtf8Table();

// The 7-bit forms, eight codes to a line. Codes 32 to 126 are themselves.
constexpr std::string_view lowSevenBit =
    " @@*****"                       // 0-7: blank, faces, suits, bullet
    "#oOmfdd*"                       // 8-15: inverse bullet, circles, male, female, notes, sun
    "><|!PS-|"                       // 16-23: pointers, arrows, pilcrow, section, bar
    "^v><L-^v";                      // 24-31: arrows, right angle, triangles
constexpr char houseSevenBit = '^';  // code 127
// Codes 179 to 218 are box drawings and stand for DEC special graphics glyphs:
// j ┘, k ┐, l ┌, m └, n ┼, q ─, t ├, u ┤, v ┴, w ┬, x │.
constexpr std::string_view highSevenBit =
    "Cueaaaac"   // 128
    "eeeiiiAA"   // 136
    "EaAooouu"   // 144
    "yOUcLYPf"   // 152: ... cent, pound, yen, peseta, florin
    "aiounNao"   // 160
    "?--//!<>"   // 168: ... not signs, halves and quarters, guillemets
    ":%#xuuuk"   // 176: shades, then box drawings
    "kuxkjjjk"   // 184
    "mvwtqntt"   // 192
    "mlvwtqnv"   // 200
    "vwwmmlln"   // 208
    "njl#_||\""  // 216: box drawings, then full and half blocks
    "aBGpSsut"   // 224: Greek letters
    "FOOd8fen"   // 232: ... infinity, ..., intersection
    "=+><||/~"   // 240: identical to, plus-minus, ..., integral halves, division, almost equal
    "o..vn2# ";  // 248: degree, dots, root, superscripts, square, no-break space
static_assert(lowSevenBit.size() == 32 && highSevenBit.size() == 128);

constexpr int firstBoxDrawing = 179;
constexpr int lastBoxDrawing = 218;

}  // namespace

char32_t cp437CodePoint(std::uint8_t code) { return codePointOf(code); }

std::string_view cp437Utf8(std::uint8_t code) {
    const Utf8Glyph& glyph = utf8Table[code];
    return {glyph.bytes.data(), glyph.length};
}

SevenBitGlyph cp437SevenBit(std::uint8_t code) {
    if (code < 32) return {lowSevenBit[code], false};
    if (code < 127) return {static_cast<char>(code), false};
    if (code == 127) return {houseSevenBit, false};
    return {highSevenBit[code - 128U], code >= firstBoxDrawing && code <= lastBoxDrawing};
}

std::string cp437TextAsUtf8(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (const char byte : text) {
        const auto code = static_cast<std::uint8_t>(byte);
        if (code >= 0x20 && code < 0x7F) {
            utf8 += byte;
        } else {
            utf8 += cp437Utf8(code);
        }
    }
    return utf8;
}

}  // namespace kelvodrum
