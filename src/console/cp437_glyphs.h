#pragma once

#include <cstdint>
#include <string_view>

namespace kelvodrum {

// The Unicode character whose glyph code page 437 shows for a byte. Codes 0 to
// 31 and 127 are the console's graphic glyphs (smileys, arrows, the house), not
// control codes; code 0 shows as a blank.
char32_t cp437CodePoint(std::uint8_t code);

// The same glyph as UTF-8 bytes, ready to send to a terminal.
std::string_view cp437Utf8(std::uint8_t code);

}  // namespace kelvodrum
