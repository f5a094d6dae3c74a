#pragma once

#include <string>
#include <string_view>

namespace kelvodrum {

class TextScreen;

enum class LineEnd { stay, newLine };

// One item of a screen: the text at the row and column, then the line end
// when asked for.
void placeText(TextScreen& screen, int row, int column, std::string_view text, LineEnd end = LineEnd::stay);

// A double-lined box edge: corner, a run of double horizontals, corner.
std::string doubleLineEdge(int leftCorner, int innerWidth, int rightCorner);

}  // namespace kelvodrum
