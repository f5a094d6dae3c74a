#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvodrum {

class RunPass;
class TextScreen;

enum class LineEnd { stay, newLine };

// One item of a run's screen: the text at the row and column, then the line
// end when asked for; the trap is tested after it.
void placeText(RunPass& pass, TextScreen& screen, int row, int column, std::string_view text,
               LineEnd end = LineEnd::stay);

// A double-lined box edge: corner, a run of double horizontals, corner.
std::string doubleLineEdge(int leftCorner, int innerWidth, int rightCorner);

// The box both runs end with, at rows 10 to 13 and columns 15 to 56: the
// frame black on yellow, then from column 16 the count line (the label and
// the count's number text) and the again-question, yellow on black. The cells
// no text covers keep the colours of the cleared page. Leaves the colours
// yellow on green.
void drawSummaryBox(RunPass& pass, TextScreen& screen, std::string_view countLabel, std::int32_t count,
                    std::string_view question);

}  // namespace kelvodrum
