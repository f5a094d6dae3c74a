/*
 * Builds the page shown when the terminal is too small for the screens. sentences makes three
 * sentences whose sizes are held together by joiner, noticeLines wraps them, and sizeNotice
 * centres the lines on a yellow-on-green page of the terminal's size, drawing each joiner as a
 * blank.
 */
#include "console/terminal/size_notice.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen_layout.h"

namespace kelvodrum {
namespace {

// The notice is drawn in the screens' own colours.
constexpr auto yellowOnGreen = static_cast<std::uint8_t>(colour::yellow + 16 * colour::green);
// Joins the parts of a size ("80 x 24") so that no line ends inside it; shown
// as a blank.
constexpr char joiner = '\x01';

// With no blank inside, wrapInto treats the whole size, such as 80, joiner, x, joiner, 24, as one
// word.
std::string sizeText(int columns, int rows) {
    return std::to_string(columns) + joiner + 'x' + joiner + std::to_string(rows);
}

std::vector<std::string> sentences(int terminalRows, int terminalColumns) {
    return {
        "Kelvodrum needs " + sizeText(neededColumns, neededRows) + ".",
        "This terminal is " + sizeText(terminalColumns, terminalRows) + ".",
        "Enlarge it, or press Ctrl+\\ to end.",
    };
}

// Appends the words of `text` to `lines`, starting a new line, as lines at
// most `width` wide.
void wrapInto(std::vector<std::string>& lines, std::string_view text, std::size_t width) {
    std::string line;
    while (!text.empty()) {
        // When no blank is left, find returns npos and the min takes the rest of the text as the
        // last word.
        const std::size_t end = std::min(text.find(' '), text.size());
        std::string_view word = text.substr(0, end);
        // Skips the word and its blank; the min keeps the last word, where end equals the size,
        // from running past the end.
        text.remove_prefix(std::min(end + 1, text.size()));
        // A word wider than the terminal fills lines of its own.
        while (word.size() > width) {
            if (!line.empty()) lines.push_back(std::exchange(line, {}));
            lines.emplace_back(word.substr(0, width));
            word.remove_prefix(width);
        }
        // Empty words, from doubled blanks or an exactly split long word, add nothing.
        if (word.empty()) continue;
        if (line.empty()) {
            line = word;
        } else if (line.size() + 1 + word.size() <= width) {
            line += ' ';
            line += word;
        } else {
            lines.push_back(std::exchange(line, std::string(word)));
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
}

std::vector<std::string> noticeLines(int terminalRows, int terminalColumns) {
    // A width of at least 1 keeps wrapInto's long-word loop removing characters even when the
    // terminal reports zero or fewer columns.
    const std::size_t width = static_cast<std::size_t>(std::max(terminalColumns, 1));
    std::vector<std::string> lines;
    std::string runOn;
    for (const std::string& sentence : sentences(terminalRows, terminalColumns)) {
        wrapInto(lines, sentence, width);
        runOn += runOn.empty() ? sentence : " " + sentence;
    }
    // When the lines from separate sentences need more rows than the terminal has, the joined text
    // is wrapped again, so neighbouring sentences may share a line.
    if (lines.size() <= static_cast<std::size_t>(terminalRows)) return lines;
    lines.clear();
    wrapInto(lines, runOn, width);
    return lines;
}

}  // namespace

bool screensFit(int terminalRows, int terminalColumns) {
    return terminalRows >= neededRows && terminalColumns >= neededColumns;
}

ScreenPage sizeNotice(int terminalRows, int terminalColumns) {
    ScreenPage page(terminalColumns, terminalRows, Cell{' ', yellowOnGreen});
    const std::vector<std::string> lines = noticeLines(terminalRows, terminalColumns);
    // Lines beyond the terminal's rows are dropped from the end.
    const int shown = std::min(static_cast<int>(lines.size()), terminalRows);
    // With 5 rows and 3 lines, top is (5 - 3) / 2 + 1 = 2, so the lines fill rows 2 to 4.
    const int top = (terminalRows - shown) / 2 + 1;
    for (int index = 0; index < shown; ++index) {
        const std::string& line = lines[static_cast<std::size_t>(index)];
        // With 20 columns and a 14-wide line, left is (20 - 14) / 2 + 1 = 4, so the line fills
        // columns 4 to 17.
        const int left = (terminalColumns - static_cast<int>(line.size())) / 2 + 1;
        for (std::size_t at = 0; at < line.size(); ++at) {
            const char glyph = line[at] == joiner ? ' ' : line[at];
            page.at(top + index, left + static_cast<int>(at)).code = static_cast<std::uint8_t>(glyph);
        }
    }
    return page;
}

}  // namespace kelvodrum
