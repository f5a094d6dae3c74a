#include "generator/generate_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "generator/random_source.h"
#include "generator/scripted_clock.h"
#include "support/run_fixture.h"

namespace kelvodrum {
namespace {

constexpr std::string_view firstScreenLine = "This function simulates random pick-3 combinations";
constexpr std::string_view promptTitle = " Name the OUTPUT file";
constexpr std::string_view errorTitle = "             **** ERROR! ****";

std::string textAt(const ScreenPage& page, int row, int column, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(page.at(row, column + int(i)).code);
    return text;
}

bool shows(const ScreenPage& page, int row, int column, std::string_view text) {
    return textAt(page, row, column, text.size()) == text;
}

// A GENERATE run as the menu starts it, with the clock at noon.
class GenerateRunTest : public testing::RunFixture {
protected:
    int framesShowing(int row, int column, std::string_view text) const {
        int count = 0;
        for (const ScreenPage& frame : display.frames) count += shows(frame, row, column, text);
        return count;
    }

    RandomSource random;
    ScriptedClock clock{{{2002, 10, 5, 12, 0, 0, 0}}};
};

TEST_F(GenerateRunTest, OneCycleThenNoLeavesTheFileAndReturnsToTheMenuState) {
    typeAt(1, "\rx");
    typeAt(2, "n");
    runGenerate(context, random, clock);

    EXPECT_EQ(folder.read("Kelvodrum.DAT").size(), 3742u);
    EXPECT_EQ(folder.read("Kelvodrum.DAT").substr(0, 10), "101  741\r\n");
    EXPECT_TRUE(channels.empty());
    EXPECT_EQ(clock.calls(), 2u);

    EXPECT_TRUE(screen.cursorFlag());
    EXPECT_EQ(screen.outputPageNumber(), 1);
    EXPECT_EQ(screen.shownPageNumber(), 1);
    EXPECT_EQ(screen.foreground(), 14);
    EXPECT_EQ(screen.background(), 2);
    EXPECT_TRUE(shows(*screen.page(1), 11, 16, "   Combinations generated: 365 "));
    // The first screen was composed on page 3.
    ASSERT_NE(screen.page(3), nullptr);
    EXPECT_TRUE(shows(*screen.page(3), 4, 10, firstScreenLine));
    EXPECT_TRUE(shows(*screen.page(3), 21, 15, promptTitle));
}

TEST_F(GenerateRunTest, FirstScreenComesIntoViewWhole) {
    typeAt(1, "\rx");
    typeAt(2, "n");
    runGenerate(context, random, clock);

    ASSERT_GT(framesShowing(4, 10, firstScreenLine), 0);
    for (const ScreenPage& frame : display.frames) {
        if (shows(frame, 4, 10, firstScreenLine)) {
            EXPECT_TRUE(shows(frame, 21, 15, promptTitle)) << "a frame showed the first screen half drawn";
        }
    }
}

TEST_F(GenerateRunTest, EveryAnswerButNRunsAgain) {
    // Y in either case, Enter, Space, F10, Esc.
    const std::string answers[] = {"y", "Y", "\r", " ", "\x1b[21~", "\x1b"};
    for (const std::string& answer : answers) {
        SCOPED_TRACE(::testing::PrintToString(answer));
        ScriptedClock runClock({{2002, 10, 5, 12, 0, 0, 0}});
        typeAt(1, "\rx");
        typeAt(2, answer);
        typeAt(200, "\rx");
        typeAt(300, "N");
        runGenerate(context, random, runClock);
        EXPECT_EQ(runClock.calls(), 4u) << "two runs, each reading the clock twice";
        EXPECT_FALSE(port.waiting());
    }
}

TEST_F(GenerateRunTest, KeysBeyondTheStopKeyAreDiscarded) {
    // The "n" typed during the cycle does not answer the question; "y" does.
    typeAt(1, "\rxn");
    typeAt(100, "y");
    typeAt(200, "\rx");
    typeAt(300, "n");
    runGenerate(context, random, clock);
    EXPECT_EQ(clock.calls(), 4u);
}

TEST_F(GenerateRunTest, AKeyComingJustAfterAYearsLookStopsTheNextYear) {
    // The key arrives right after the look at the end of the first year found
    // none: it is no key beyond a stop key, so it stays and ends the run after
    // the second year.
    typeAt(1, "\r");
    typeAt(100, "n");
    int readsSinceTheFirstYear = 0;
    port.onRead = [&] {
        if (folder.read("Kelvodrum.DAT").size() < 3742u) return;
        ++readsSinceTheFirstYear;
        if (readsSinceTheFirstYear == 2) port.type(" ");
        if (readsSinceTheFirstYear > 100) throw std::runtime_error("the key was lost: the run went on");
    };
    runGenerate(context, random, clock);
    EXPECT_EQ(folder.read("Kelvodrum.DAT").size(), 2 * 3742u);
}

TEST_F(GenerateRunTest, AnEndingSignalStopsAfterTheYearAndEndsWithTheFileClosed) {
    typeAt(1, "\r");
    // Found at the look after the third year.
    endingSignals.arriveAfterLooks(3);
    EXPECT_THROW(runGenerate(context, random, clock), testing::ScriptedEndingSignals::ProgramEnded);
    EXPECT_EQ(folder.read("Kelvodrum.DAT").size(), 3 * 3742u);
    EXPECT_TRUE(channels.empty());
    // The running screen stays for the program's end; no summary.
    EXPECT_EQ(framesShowing(11, 16, "   Combinations generated:"), 0);
    EXPECT_TRUE(shows(*screen.page(1), 11, 20, "  Press X or F10 to stop ..."));
}

TEST_F(GenerateRunTest, FileErrorShowsTheErrorScreenThenStartsOverAtThePrompt) {
    // The space that ends the error screen's wait is discarded, so the next
    // name typed is empty and the default file is written.
    typeAt(1, "no-such-folder/out.DAT\r ");
    typeAt(100, "\rx");
    typeAt(200, "n");
    runGenerate(context, random, clock);

    EXPECT_GE(display.alerts, 1);
    // After the error, the first screen was shown again before the summary.
    bool errorSeen = false;
    bool firstScreenAfterError = false;
    for (const ScreenPage& frame : display.frames) {
        errorSeen = errorSeen || shows(frame, 8, 10, errorTitle);
        firstScreenAfterError = firstScreenAfterError || (errorSeen && shows(frame, 4, 10, firstScreenLine));
    }
    EXPECT_TRUE(firstScreenAfterError);
    EXPECT_EQ(folder.read("Kelvodrum.DAT").size(), 3742u);
    EXPECT_FALSE(folder.exists(" "));
    EXPECT_TRUE(channels.empty());
}

}  // namespace
}  // namespace kelvodrum
