#pragma once

#include <string>
#include <string_view>

namespace kelvodrum::testing {

// A text expected on the screen at a row and column (1-based).
struct PlacedText {
    int row;
    int column;
    std::string text;
};

// A glyph written `count` times, for the runs of a frame.
inline std::string repeated(std::string_view glyph, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += glyph;
    return out;
}

}  // namespace kelvodrum::testing
