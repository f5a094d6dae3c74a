#pragma once

// A program's whole transcript replayed into a fresh terminal, one character
// (or one byte of a control sequence) at a time, to find a screen that stood
// only for a moment before the next one replaced it.

#include <optional>
#include <string>
#include <string_view>

namespace kelvodrum::testing {

// The whole screen, as VtermScreen::screenText() gives it, at the first moment
// the UTF-8 text stood at row, column of a terminal of the given size; nothing
// if it never did.
std::optional<std::string> screenWhenFirstShown(std::string_view transcript, int rows, int columns, int row,
                                                int column, std::string_view text);

}  // namespace kelvodrum::testing
