/*
 * Tests ProgressLine, which draws a status line only on a terminal, waits a second before the
 * first drawing, redraws at most every 250 ms, pads a shorter text over a longer one, and erases
 * itself once. Times are given as offsets from a fixed start, so no test waits on the real clock.
 * progressText is checked separately.
 */
#include "shell/progress_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kelvodrum {
namespace {

using namespace std::chrono_literals;
using Clock = ProgressLine::Clock;

class ProgressLineTest : public ::testing::Test {
protected:
    // The fixture owns the temporary stream and closes it after each test's ProgressLine is gone.
    ~ProgressLineTest() override { std::fclose(stream); }

    std::string written() {
        std::fflush(stream);
        std::string bytes;
        std::rewind(stream);
        for (int c; (c = std::fgetc(stream)) != EOF;) bytes += static_cast<char>(c);
        return bytes;
    }

    std::FILE* stream = std::tmpfile();
    const Clock::time_point start = Clock::now();
};

TEST_F(ProgressLineTest, ShownAfterASecondRedrawnAtMostFourTimesASecondAndErased) {
    int built = 0;
    // Each text is a callback that counts its calls, to show text is built only for a drawing.
    const auto text = [&](std::string value) {
        return [&built, value] {
            ++built;
            return value;
        };
    };
    {
        ProgressLine line(stream, true, start);
        // At 999 ms the first second has not passed, so nothing is drawn.
        line.update(start + 999ms, text("early"));
        EXPECT_EQ(written(), "");
        line.update(start + 1000ms, text("12 of 40"));
        // 1249 ms is 249 ms after the last drawing and is skipped; 1250 ms is exactly 250 ms after
        // it and is drawn.
        line.update(start + 1249ms, text("13 of 40"));
        line.update(start + 1250ms, text("2 of 40"));
        // The shorter text blanks what the longer one left.
        EXPECT_EQ(written(), "\r12 of 40\r2 of 40 ");
        line.clear();
        // Clearing writes a carriage return, eight spaces for the longest text drawn, and another
        // carriage return.
        EXPECT_EQ(written(), "\r12 of 40\r2 of 40 \r        \r");
        line.clear();
    }
    EXPECT_EQ(written(), "\r12 of 40\r2 of 40 \r        \r") << "erased once, not again at the end";
    EXPECT_EQ(built, 2) << "a text is built only when it is drawn";
}

TEST_F(ProgressLineTest, NothingWhenNotOnATerminal) {
    {
        // Passed false as the terminal flag, the line writes nothing even five seconds in.
        ProgressLine line(stream, false, start);
        line.update(start + 5s, [] { return std::string("5 of 9"); });
    }
    EXPECT_EQ(written(), "");
    EXPECT_FALSE(ProgressLine::isTerminal(stream));
}

// The percentage is rounded down: 1 of 3 is 33.3, shown as 33; a whole of 0 counts as 100%.
TEST(ProgressTextTest, PartOfWholeWithThePercentageRoundedDown) {
    EXPECT_EQ(progressText(1, 3, "years written"), "1 of 3 years written (33%)");
    EXPECT_EQ(progressText(7484000, 7484000, "bytes read"), "7484000 of 7484000 bytes read (100%)");
    EXPECT_EQ(progressText(0, 0, "bytes read"), "0 of 0 bytes read (100%)");
}

}  // namespace
}  // namespace kelvodrum
