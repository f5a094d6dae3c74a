/*
 * Replays the transcript into a fresh VtermScreen one whole character at a time and checks the
 * target cells after each step, returning the first screen on which the text stood.
 */
#include "support/transcript_replay.h"

#include "support/utf8_text.h"
#include "support/vterm_screen.h"

namespace kelvodrum::testing {

std::optional<std::string> screenWhenFirstShown(std::string_view transcript, int rows, int columns, int row,
                                                int column, std::string_view text) {
    const int width = static_cast<int>(decodeUtf8(text).size());
    // This is the same bounds check showsText makes, done before any replay so that text which
    // cannot fit ends at once.
    if (row < 1 || row > rows || column < 1 || column + width - 1 > columns) return std::nullopt;
    VtermScreen replay(rows, columns);
    std::string_view rest = transcript;
    while (!rest.empty()) {
        std::size_t length = 1;
        while (length < rest.size() && wholeUtf8Prefix(rest.substr(0, length)) < length) ++length;
        replay.feed(rest.substr(0, length));
        rest.remove_prefix(length);
        if (replay.showsText(row, column, text)) return replay.screenText();
    }
    return std::nullopt;
}

}  // namespace kelvodrum::testing
