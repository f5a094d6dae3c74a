#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kelvodrum {

class TextScreen;

// How the screens are laid out: their colours, the code page 437 codes of
// their frames, and the one way a fixed screen is drawn, as a table of placed
// texts.

// The console colours the screens are drawn in.
namespace colour {
inline constexpr int black = 0;
inline constexpr int green = 2;
inline constexpr int yellow = 14;
}  // namespace colour

// The code page 437 codes the screens' frames are drawn with.
namespace glyph {
inline constexpr int lightShade = 176;
inline constexpr int darkShade = 178;
inline constexpr int vertical = 179;
inline constexpr int verticalSingleLeftDouble = 181;
inline constexpr int downSingleLeftDouble = 184;
inline constexpr int doubleVertical = 186;
inline constexpr int doubleDownLeft = 187;
inline constexpr int doubleUpLeft = 188;
inline constexpr int upSingleLeftDouble = 190;
inline constexpr int verticalSingleRightDouble = 198;
inline constexpr int doubleUpRight = 200;
inline constexpr int doubleDownRight = 201;
inline constexpr int doubleHorizontal = 205;
inline constexpr int upSingleRightDouble = 212;
inline constexpr int downSingleRightDouble = 213;
inline constexpr int degree = 248;
}  // namespace glyph

enum class LineEnd { stay, newLine };

// One text of a screen: moveCursor to its row and column, print, then newLine
// when asked for. Where a screen's line end falls decides where its cursor
// ends up, so each table keeps them where the screen has always had them.
struct PlacedText {
    int row;
    int column;
    std::string text;
    LineEnd end = LineEnd::stay;
};

// Draws the texts on the output page in the table's order.
void drawPlaced(TextScreen& screen, std::span<const PlacedText> texts);

// The codes of a box's corners and edges.
struct BoxGlyphs {
    int topLeft;
    int topRight;
    int bottomLeft;
    int bottomRight;
    int horizontal;
    int vertical;
};
inline constexpr BoxGlyphs doubleLineBox{glyph::doubleDownRight,  glyph::doubleDownLeft,
                                         glyph::doubleUpRight,    glyph::doubleUpLeft,
                                         glyph::doubleHorizontal, glyph::doubleVertical};
// A box drawn all in one shade, as the CHECK prompts' frames are.
constexpr BoxGlyphs shadeBox(int shade) { return {shade, shade, shade, shade, shade, shade}; }

// A box's edges as texts to place: a corner, innerWidth horizontals and the
// other corner; or one side.
std::string boxTop(const BoxGlyphs& box, int innerWidth);
std::string boxBottom(const BoxGlyphs& box, int innerWidth);
std::string boxSide(const BoxGlyphs& box);
// Any edge: the left code, innerWidth fill codes, the right code.
std::string boxEdge(int left, int fill, int innerWidth, int right);

// The box both runs end with, at rows 10 to 13 and columns 15 to 56: the
// frame black on yellow, then from column 16 the count line (the label and
// the count's number text) and the again-question, yellow on black. The cells
// no text covers keep the colours of the cleared page. Leaves the colours
// yellow on green.
void drawSummaryBox(TextScreen& screen, std::string_view countLabel, std::string_view countText,
                    std::string_view question);

}  // namespace kelvodrum
