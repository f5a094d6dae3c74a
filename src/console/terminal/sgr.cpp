#include "console/terminal/sgr.h"

#include <array>

namespace kelvodrum {
namespace {

constexpr std::array<int, 8> biosToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// The ANSI number (0 to 7) of the low three bits of a BIOS colour: the console
// counts blue as 1 and red as 4, ANSI the other way round.
int ansiColour(int biosColour) { return biosToAnsi[static_cast<std::size_t>(biosColour & 7)]; }

class SgrFields {
public:
    explicit SgrFields(std::string& out) : out_(out) {}
    ~SgrFields() {
        if (!empty_) out_ += 'm';
    }
    void add(int value) {
        out_ += empty_ ? "\x1b[" : ";";
        out_ += std::to_string(value);
        empty_ = false;
    }

private:
    std::string& out_;
    bool empty_ = true;
};

int foreground(std::uint8_t attribute) { return attribute & 0x0F; }
int background(std::uint8_t attribute) { return attribute >> 4; }
bool bright(int colour) { return colour >= 8; }

void addSixteenColourFields(SgrFields& fields, std::optional<std::uint8_t> from, std::uint8_t to) {
    const int fg = foreground(to);
    const int bg = background(to);
    if (!from || foreground(*from) != fg) fields.add((bright(fg) ? 90 : 30) + ansiColour(fg));
    if (!from || background(*from) != bg) fields.add((bright(bg) ? 100 : 40) + ansiColour(bg));
}

void addEightColourFields(SgrFields& fields, std::optional<std::uint8_t> from, std::uint8_t to) {
    const int fg = foreground(to);
    const int bg = background(to);
    if (!from) {
        if (bright(fg)) fields.add(1);
        if (bright(bg)) fields.add(5);
    } else {
        if (bright(foreground(*from)) != bright(fg)) fields.add(bright(fg) ? 1 : 22);
        if (bright(background(*from)) != bright(bg)) fields.add(bright(bg) ? 5 : 25);
    }
    if (!from || ansiColour(foreground(*from)) != ansiColour(fg)) fields.add(30 + ansiColour(fg));
    if (!from || ansiColour(background(*from)) != ansiColour(bg)) fields.add(40 + ansiColour(bg));
}

}  // namespace

ColourDepth colourDepthForTerminalType(std::string_view term) {
    return term == "linux" ? ColourDepth::eight : ColourDepth::sixteen;
}

void appendSgr(std::string& out, std::optional<std::uint8_t> from, std::uint8_t to, ColourDepth depth) {
    if (from == to) return;
    SgrFields fields(out);
    // From an unknown pen, start with a reset so that no underline, reverse or
    // other attribute left by an earlier program colours the cells.
    if (!from) fields.add(0);
    if (depth == ColourDepth::sixteen) {
        addSixteenColourFields(fields, from, to);
    } else {
        addEightColourFields(fields, from, to);
    }
}

}  // namespace kelvodrum
