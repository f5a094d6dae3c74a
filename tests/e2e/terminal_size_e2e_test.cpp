// A terminal too small for the screens, and one that grows: the real program
// in a pseudo-terminal, resized as a user resizes the window.

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "support/expected_output.h"
#include "support/placed_text.h"
#include "support/pty_session.h"
#include "support/screen_steps.h"
#include "support/temp_folder.h"

namespace kelvodrum::e2e {
namespace {

using namespace std::chrono_literals;
using testing::biosColour;
using testing::ExitStatus;
using testing::openGenerate;
using testing::PlacedText;
using testing::PtySession;
using testing::PtySessionOptions;
using testing::TempFolder;
using testing::waitForGeneratePrompt;
using testing::waitForGenerateSummary;
using testing::waitForMainMenu;

// biosColour maps a cell's colour to these values; every check of the program's colours compares
// against green for backgrounds and yellow for foregrounds.
constexpr int green = 2;
constexpr int yellow = 14;

// The notice's lines, centred, as a terminal of that size shows them.
std::vector<PlacedText> noticeAt(int rows, int columns) {
    const std::string size = std::to_string(columns) + " x " + std::to_string(rows);
    std::vector<std::string> lines;
    // At 20 rows or more the notice takes three lines; smaller terminals get five shorter lines,
    // whose longest, "Enlarge it, or press", is 20 characters and still fits a 20-column terminal.
    if (rows >= 20) {
        lines = {"Kelvodrum needs 80 x 24.", "This terminal is " + size + ".",
                 "Enlarge it, or press Ctrl+\\ to end."};
    } else {
        lines = {"Kelvodrum needs", "80 x 24. This", "terminal is " + size + ".", "Enlarge it, or press",
                 "Ctrl+\\ to end."};
    }
    std::vector<PlacedText> placed;
    // Rows and columns are 1-based. At 20 x 60 the three lines start at row (20 - 3) / 2 + 1 = 9,
    // and the 24-character first line starts at column (60 - 24) / 2 + 1 = 19; at 5 rows the five
    // lines start at row 1.
    const int top = (rows - static_cast<int>(lines.size())) / 2 + 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int width = static_cast<int>(lines[i].size());
        placed.push_back({top + static_cast<int>(i), (columns - width) / 2 + 1, lines[i]});
    }
    return placed;
}

// The layout is recomputed from the session's current size, so after a resize only the notice for
// the new size counts.
bool showsNotice(const PtySession& session) {
    for (const auto& [row, column, text] : noticeAt(session.rows(), session.columns())) {
        if (!session.showsText(row, column, text)) return false;
    }
    return true;
}

::testing::AssertionResult waitForNotice(PtySession& session) {
    // The description names what was awaited if the notice never appears whole.
    return session.waitFor([&] { return showsNotice(session); }, "the notice of the terminal's size");
}

// Every cell of the terminal yellow on green, the cursor hidden: the notice
// alone, in the program's colours.
::testing::AssertionResult onlyTheNoticeInTheProgramsColours(const PtySession& session) {
    // Fails at the first cell that is not yellow on green, and counts the cells holding anything
    // but a space.
    int textCells = 0;
    for (int row = 1; row <= session.rows(); ++row) {
        for (int column = 1; column <= session.columns(); ++column) {
            const testing::ScreenCell cell = session.cell(row, column);
            if (biosColour(cell.background) != green || biosColour(cell.foreground) != yellow) {
                return ::testing::AssertionFailure() << "cell " << row << "," << column << " is "
                                                     << cell.foreground << " on " << cell.background << "\n"
                                                     << session.screenDump();
            }
            textCells += cell.glyph != U' ';
        }
    }
    int noticeCells = 0;
    for (const auto& placed : noticeAt(session.rows(), session.columns())) {
        for (char c : placed.text) noticeCells += c != ' ';
    }
    // Equal counts, with showsNotice placing each line, mean that no glyph outside the notice is
    // left on the screen.
    if (textCells != noticeCells) {
        return ::testing::AssertionFailure()
               << textCells << " cells hold glyphs, the notice has " << noticeCells << "\n"
               << session.screenDump();
    }
    if (session.cursorVisible()) return ::testing::AssertionFailure() << "the cursor is shown";
    return ::testing::AssertionSuccess();
}

TEST(TooSmallTerminal, ShowsTheNoticeTakesKeysAsThePageDoesAndEndsWithCtrlBackslash) {
    PtySessionOptions options;
    options.rows = 20;
    options.columns = 60;
    PtySession session(options);
    // 20 x 60 is below the 80 x 24 the notice asks for, so the notice is the first thing shown.
    ASSERT_TRUE(waitForNotice(session));
    EXPECT_TRUE(onlyTheNoticeInTheProgramsColours(session));

    // G at the menu behind the notice opens GENERATE; the terminal shows
    // nothing of it until it is large enough. The notice shows before the
    // menu has thrown away the keys typed ahead, so G waits for the menu's
    // wait for a key.
    ASSERT_TRUE(session.waitForKeyWait());
    // The byte count taken before G shows whether that key made the program write anything while
    // the terminal was too small.
    const std::size_t bytesBefore = session.bytesReceived();
    session.send("g");
    session.pump(300ms);
    EXPECT_EQ(session.bytesReceived(), bytesBefore) << "the notice was written again";
    // At 25 x 80 the terminal is large enough, so the GENERATE prompt that G opened behind the
    // notice comes into view.
    session.resize(25, 80);
    ASSERT_TRUE(waitForGeneratePrompt(session));
    EXPECT_EQ(biosColour(session.cell(1, 1).background), green);

    // 5 x 20 switches the notice to its five-line wording.
    session.resize(5, 20);
    ASSERT_TRUE(waitForNotice(session));
    EXPECT_TRUE(onlyTheNoticeInTheProgramsColours(session));
    EXPECT_EQ(session.bellCount(), 0);

    session.send("\x1c");
    const ExitStatus status = session.waitExit();
    EXPECT_TRUE(status.exitedWith(131)) << status.describe();
    // Even when ended this way, the program leaves the terminal settings as it found them and the
    // cursor shown.
    EXPECT_TRUE(session.termiosAfterExit() &&
                testing::sameTerminalSettings(session.termiosBefore(), *session.termiosAfterExit()));
    EXPECT_TRUE(session.cursorVisible());
}

TEST(TooSmallTerminal, AGenerateRunGoesOnBehindTheNoticeAndItsFileIsWhole) {
    const TempFolder folder("kelvodrum-too-small", TempFolder::Access::owner);
    PtySessionOptions options;
    options.workingDirectory = folder.root().string();
    options.faketime = testing::frozenNoon;
    auto session = std::make_unique<PtySession>(options);
    ASSERT_TRUE(waitForMainMenu(*session));
    ASSERT_TRUE(openGenerate(*session));
    session->send("\r");
    const PlacedText running{11, 20, "  Press X or F10 to stop ..."};
    ASSERT_TRUE(session->waitForText(running.row, running.column, running.text));

    // Each too-small size must see the file grow past the last size taken, so the run goes on
    // while only the notice is shown.
    std::size_t written = folder.read("Kelvodrum.DAT").size();
    // Both layouts of the notice are covered: the three-line one at 20 rows and the five-line one
    // at 5.
    for (const auto& [rows, columns] : {std::pair{20, 60}, {5, 20}}) {
        SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
        session->resize(rows, columns);
        ASSERT_TRUE(waitForNotice(*session));
        EXPECT_TRUE(onlyTheNoticeInTheProgramsColours(*session));
        ASSERT_TRUE(session->waitFor([&] { return folder.read("Kelvodrum.DAT").size() > written; },
                                     "the file growing"));
        written = folder.read("Kelvodrum.DAT").size();
    }

    session->resize(25, 80);
    ASSERT_TRUE(session->waitForText(running.row, running.column, running.text));
    // The box's corner and the green bottom-right cell show that the running screen was redrawn
    // whole, not just its text.
    EXPECT_TRUE(session->showsText(10, 14, "╔")) << session->screenDump();
    EXPECT_EQ(biosColour(session->cell(25, 80).background), green);
    session->send("x");
    ASSERT_TRUE(waitForGenerateSummary(*session));

    const std::string bytes = folder.read("Kelvodrum.DAT");
    // The file must hold whole years only, and match what the frozen clock's seed gives for that
    // many years.
    ASSERT_EQ(bytes.size() % testing::yearBytes, 0u);
    const int years = static_cast<int>(bytes.size() / testing::yearBytes);
    EXPECT_EQ(bytes, testing::expectedYears(testing::frozenNoonSeed, years));
    // The summary counts 365 combinations a year, so, for example, 3 years show " 1095 ".
    EXPECT_TRUE(session->showsText(11, 42, " " + std::to_string(years * 365) + " ")) << session->screenDump();
}

TEST(GrowingTerminal, TheAreaItGainsTakesThePagesColours) {
    PtySession session;
    ASSERT_TRUE(waitForMainMenu(session));
    session.resize(30, 100);
    // Waits for both the redrawn menu and the new bottom-right cell, since the two can arrive in
    // separate writes.
    ASSERT_TRUE(session.waitFor(
        [&] {
            return session.showsText(23, 16, "╘") && biosColour(session.cell(30, 100).background) == green;
        },
        "the menu redrawn and the new area green"));
    // These cells lie outside the 80 x 24 area: right of the first row, the right edge of row 25,
    // the start of row 26 and the new corner; each must be a green blank.
    for (const auto& [row, column] : {std::pair{1, 81}, {25, 100}, {26, 1}, {30, 100}}) {
        const testing::ScreenCell cell = session.cell(row, column);
        EXPECT_EQ(cell.glyph, U' ') << row << "," << column;
        EXPECT_EQ(biosColour(cell.background), green) << row << "," << column;
    }
    // The menu's text keeps its place after the terminal grows.
    EXPECT_TRUE(session.showsText(4, 10, "This program simulates random pick-3 combinations"));
}

}  // namespace
}  // namespace kelvodrum::e2e
