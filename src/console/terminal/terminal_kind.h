#pragma once

#include <string_view>

namespace kelvodrum {

// What kind of terminal the program shows its pages on: which glyphs it can
// take, as the user's locale says, and how many colours, as its type says.

// How code page 437 glyphs reach the terminal.
enum class GlyphSet {
    // Each glyph as its UTF-8 character.
    utf8,
    // 7-bit bytes only, for a terminal that does not decode UTF-8: there the
    // bytes of a UTF-8 glyph would include C1 control codes. Line glyphs come
    // from the DEC special graphics set, the rest as ASCII (cp437SevenBit).
    sevenBit,
};

// The glyph set for a locale's character encoding, as nl_langinfo(CODESET)
// names it: UTF-8 only when the encoding is UTF-8.
GlyphSet glyphSetForCodeset(std::string_view codeset);

// The glyph set for the user's character-type locale (LC_ALL, LC_CTYPE, LANG),
// resolved as setlocale(LC_CTYPE, "") would resolve it. The program's own
// locale is left alone, so no byte handling elsewhere depends on the user's.
// A locale that is not installed counts as the C locale, as it does for
// setlocale.
GlyphSet glyphSetOfUserLocale();

// How many colours the terminal can show. The Linux console (TERM=linux) has
// eight: it shows a bright foreground as bold and a bright background as blink,
// which it draws as a bright background.
enum class ColourDepth { sixteen, eight };

// The colour depth for the terminal type TERM names.
ColourDepth colourDepthForTerminalType(std::string_view term);

}  // namespace kelvodrum
