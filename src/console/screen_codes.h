#pragma once

namespace kelvodrum {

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

}  // namespace kelvodrum
