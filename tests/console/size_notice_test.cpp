/*
 * Checks the page shown when the terminal is smaller than 80 x 24. It checks the size test, the
 * wording and its line breaks, centring, and the cut-off words on the smallest terminals. The
 * helpers read a page back as text: rowText gives one whole row, textRows gives the trimmed rows
 * that hold text, and joined puts those rows back into one sentence so it can be compared with
 * fullText.
 */
#include "console/terminal/size_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvodrum {
namespace {

// The same packing as the program's attributes: 14 + 16 * 2 = 46, foreground 14 on background 2.
constexpr std::uint8_t yellowOnGreen = 14 + 16 * 2;

// Rows and columns start at 1. Each cell's code is taken as one character, so the string is
// exactly page.width long.
std::string rowText(const ScreenPage& page, int row) {
    std::string text;
    for (int column = 1; column <= page.width; ++column) text += static_cast<char>(page.at(row, column).code);
    return text;
}

// The rows that hold text, without the blanks around it.
std::vector<std::string> textRows(const ScreenPage& page) {
    std::vector<std::string> rows;
    for (int row = 1; row <= page.height; ++row) {
        const std::string text = rowText(page, row);
        // A row of only blanks gives npos and is left out. The length find_last_not_of + 1 - first
        // trims both ends; for example "  ab " gives first 2, last 3, so 2 characters.
        const std::size_t first = text.find_first_not_of(' ');
        if (first != std::string::npos)
            rows.push_back(text.substr(first, text.find_last_not_of(' ') + 1 - first));
    }
    return rows;
}

// Columns come before rows, as "80 x 24" does, although the arguments are rows first.
std::string fullText(int rows, int columns) {
    return "Kelvodrum needs 80 x 24. This terminal is " + std::to_string(columns) + " x " +
           std::to_string(rows) + ". Enlarge it, or press Ctrl+\\ to end.";
}

// Single spaces between lines, so the result matches fullText wherever the lines were broken.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += text.empty() ? line : " " + line;
    return text;
}

// Both limits must hold: one short row or one short column is already too small.
TEST(SizeNotice, OnlyATerminalOfAtLeast80By24FitsTheScreens) {
    EXPECT_TRUE(screensFit(24, 80));
    EXPECT_TRUE(screensFit(43, 132));
    EXPECT_FALSE(screensFit(23, 80));
    EXPECT_FALSE(screensFit(24, 79));
    EXPECT_FALSE(screensFit(5, 20));
}

struct SizeCase {
    int rows;
    int columns;
    std::vector<std::string> lines;  // empty: the text runs on, whatever its lines
};

TEST(SizeNotice, SaysTheSizeNeededTheTerminalsSizeAndHowToGoOnInTheProgramsColours) {
    const SizeCase cases[] = {
        {20,
         60,
         {"Kelvodrum needs 80 x 24.", "This terminal is 60 x 20.", "Enlarge it, or press Ctrl+\\ to end."}},
        {23,
         80,
         {"Kelvodrum needs 80 x 24.", "This terminal is 80 x 23.", "Enlarge it, or press Ctrl+\\ to end."}},
        {6,
         20,
         {"Kelvodrum needs", "80 x 24.", "This terminal is", "20 x 6.", "Enlarge it, or press",
          "Ctrl+\\ to end."}},
        // Too few rows for a sentence a line: the text runs on, and fits.
        {5,
         20,
         {"Kelvodrum needs", "80 x 24. This", "terminal is 20 x 5.", "Enlarge it, or press",
          "Ctrl+\\ to end."}},
        {5, 40, {}},
        {3, 79, {}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        const ScreenPage page = sizeNotice(c.rows, c.columns);
        ASSERT_EQ(page.width, c.columns);
        ASSERT_EQ(page.height, c.rows);
        EXPECT_FALSE(page.cursorDrawn);
        // Blank cells are checked too, so the whole page, and not only the text, is in the
        // program's colours.
        for (const Cell& cell : page.cells) ASSERT_EQ(cell.attribute, yellowOnGreen);
        const std::vector<std::string> lines = textRows(page);
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines);
        }
        // This runs even for cases with no fixed lines, so every case must hold the complete text
        // with no words lost.
        EXPECT_EQ(joined(lines), fullText(c.rows, c.columns));
    }
}

TEST(SizeNotice, IsCentred) {
    const ScreenPage page = sizeNotice(20, 60);
    // Three lines in 20 rows start on row 9; "This terminal is 60 x 20." is 25 wide.
    EXPECT_EQ(rowText(page, 8), std::string(60, ' '));
    // 60 - 25 leaves 35 spare columns; the left side gets 17 and the right side gets 18.
    EXPECT_EQ(rowText(page, 10), std::string(17, ' ') + "This terminal is 60 x 20." + std::string(18, ' '));
    EXPECT_EQ(rowText(page, 12), std::string(60, ' '));
}

TEST(SizeNotice, ATerminalTooSmallEvenForTheNoticeShowsItsFirstLinesWithWordsCut) {
    const ScreenPage page = sizeNotice(2, 6);
    EXPECT_EQ(rowText(page, 1), "Kelvod");
    EXPECT_EQ(rowText(page, 2), " rum  ");
    // A 1 x 1 page keeps only the first character.
    const ScreenPage tiny = sizeNotice(1, 1);
    EXPECT_EQ(rowText(tiny, 1), "K");
}

}  // namespace
}  // namespace kelvodrum
