#pragma once

#include <string_view>

namespace kelvodrum {

class TextScreen;

// The box both runs end with, at rows 10 to 13 and columns 15 to 56: the
// frame black on yellow, then from column 16 the count line (the label and
// the count's number text) and the again-question, yellow on black. The cells
// no text covers keep the colours of the cleared page. Leaves the colours
// yellow on green.
void drawSummaryBox(TextScreen& screen, std::string_view countLabel, std::string_view countText,
                    std::string_view question);

}  // namespace kelvodrum
