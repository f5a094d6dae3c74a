/*
 * Works out how glyphs and colours reach the terminal: the glyph set from the codeset of the
 * user's character-type locale, read through a locale object of its own so the process locale is
 * never changed, and the colour depth from the terminal type string.
 */
#include "console/terminal/terminal_kind.h"

#include <langinfo.h>
#include <locale.h>

#include <string>

namespace kelvodrum {

GlyphSet glyphSetForCodeset(std::string_view codeset) {
    // glibc names it "UTF-8"; other C libraries also say "utf8" or "UTF8".
    std::string name;
    for (char c : codeset) {
        if (c == '-') continue;
        // Hyphens are dropped and ASCII capitals lowered, so "UTF-8" becomes "utf8" and
        // "ISO-8859-1" becomes "iso88591", which gives seven-bit.
        name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return name == "utf8" ? GlyphSet::utf8 : GlyphSet::sevenBit;
}

GlyphSet glyphSetOfUserLocale() {
    const locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) return GlyphSet::sevenBit;
    const GlyphSet set = glyphSetForCodeset(::nl_langinfo_l(CODESET, user));
    ::freelocale(user);
    return set;
}

ColourDepth colourDepthForTerminalType(std::string_view term) {
    return term == "linux" ? ColourDepth::eight : ColourDepth::sixteen;
}

}  // namespace kelvodrum
