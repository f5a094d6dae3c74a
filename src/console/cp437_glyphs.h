#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvodrum {

// The Unicode character whose glyph code page 437 shows for a byte. Codes 0 to
// 31 and 127 are the console's graphic glyphs (smileys, arrows, the house), not
// control codes; code 0 shows as a blank.
char32_t cp437CodePoint(std::uint8_t code);

// The same glyph as UTF-8 bytes, ready to send to a terminal.
std::string_view cp437Utf8(std::uint8_t code);

// A code page 437 text as UTF-8, each byte as its glyph's character: the
// ASCII bytes stay as they are, "M\x84rz" becomes "M\xC3\xA4rz" (März).
std::string cp437TextAsUtf8(std::string_view text);

// A glyph for a terminal that takes 7-bit bytes only: one printable ASCII byte
// (0x20 to 0x7E), to be shown either from the ASCII set or from the DEC special
// graphics set. Box drawings are the DEC set's line glyphs, double lines drawn
// as single ones with the same arms, so frames stay joined; every other glyph
// is the ASCII character nearest to it (an accented letter its base letter, the
// degree sign 'o', the shade blocks ':', '%' and '#').
struct SevenBitGlyph {
    char byte;
    bool lineDrawing;  // the byte is shown from the DEC special graphics set
};
SevenBitGlyph cp437SevenBit(std::uint8_t code);

}  // namespace kelvodrum
