#include "shell/shown_name.h"

#include <cstdint>

namespace kelvodrum {

namespace {

// The length of the printable character that starts `text`: a printable
// ASCII byte, or a well-formed UTF-8 sequence of a character that is neither
// a C1 control nor a surrogate nor past U+10FFFF. 0 when the first byte
// starts no printable character.
std::size_t printableLength(std::string_view text) {
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t at = 1; at < length; ++at) {
        if ((byte(at) & 0xC0u) != 0x80u) return 0;
        code = code << 6 | (byte(at) & 0x3Fu);
    }
    constexpr std::uint32_t shortestFor[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool wellFormed =
        code >= shortestFor[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    const bool control = code >= 0x80 && code <= 0x9F;
    return wellFormed && !control ? length : 0;
}

bool allPrintable(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = printableLength(text.substr(at));
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// One byte inside $'...'.
void appendEscape(std::string& out, std::uint8_t byte) {
    switch (byte) {
        case '\a':
            out += "\\a";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\v':
            out += "\\v";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\r':
            out += "\\r";
            return;
        default:
            out += '\\';
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
    }
}

// Printable runs in single quotes ('\'' for a quote inside), the other
// bytes in $'...', the pieces side by side as one shell word.
std::string shellWord(std::string_view text) {
    std::string out;
    enum class Run { none, quoted, escaped } run = Run::none;
    const auto enter = [&](Run wanted) {
        if (run == wanted) return;
        if (run != Run::none) out += '\'';
        out += wanted == Run::quoted ? "'" : "$'";
        run = wanted;
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = printableLength(text.substr(at));
        if (length == 0) {
            enter(Run::escaped);
            appendEscape(out, static_cast<std::uint8_t>(text[at]));
            ++at;
        } else if (text[at] == '\'') {
            if (run != Run::none) out += '\'';
            out += "\\'";
            run = Run::none;
            ++at;
        } else {
            enter(Run::quoted);
            out.append(text.substr(at, length));
            at += length;
        }
    }
    if (run != Run::none) out += '\'';
    return out.empty() ? "''" : out;
}

}  // namespace

std::string shownName(std::string_view text) {
    return allPrintable(text) ? std::string(text) : shellWord(text);
}

std::string quotedText(std::string_view text) { return shellWord(text); }

}  // namespace kelvodrum
