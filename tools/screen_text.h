#pragma once

// A terminal screen written down as plain UTF-8 text: one line per row, every
// cell one glyph, the blanks at the end of each row left off.

#include <string>
#include <string_view>

namespace kelvodrum::e2e {
class PtySession;
}

namespace kelvodrum::tools {

// What the session's terminal shows right now.
std::string screenText(const e2e::PtySession& session);

// What a terminal of the given size showed at the first moment the text stood
// at row, column while the bytes were written to it one character at a time;
// empty if it never did. Catches a screen that stayed up only briefly.
std::string screenTextAtFirstSight(std::string_view transcript, int rows, int columns, int row, int column,
                                   std::string_view text);

}  // namespace kelvodrum::tools
