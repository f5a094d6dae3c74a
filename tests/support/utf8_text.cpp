/*
 * Encodes and decodes UTF-8 from the lead byte's range alone, and finds where the last character
 * of a byte stream is still unfinished, as VtermScreen::feed needs.
 */
#include "support/utf8_text.h"

namespace kelvodrum::testing {

std::string utf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        // The mask keeps the lead's payload bits: 0x1F for one extra byte, 0x0F for two, 0x07 for
        // three. For "é" (C3 A9): C3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
        char32_t cp = extra == 0 ? lead : lead & (0x3Fu >> extra);
        // A sequence cut off at the end of the text stops here and yields the bits gathered so
        // far.
        for (std::size_t k = 1; k <= extra && i + k < text.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::size_t wholeUtf8Prefix(std::string_view data) {
    // At most three bytes from the end are looked at. An ASCII byte means the end is whole, and
    // the first lead byte met decides. For data ending E2 82, the lead is 2 back and needs 3, so
    // the two bytes are left out.
    for (std::size_t back = 1; back <= 3 && back <= data.size(); ++back) {
        auto byte = static_cast<unsigned char>(data[data.size() - back]);
        if (byte < 0x80) return data.size();
        if (byte >= 0xC0) {
            std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            return back < needed ? data.size() - back : data.size();
        }
    }
    return data.size();
}

}  // namespace kelvodrum::testing
