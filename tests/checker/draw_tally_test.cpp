/*
 * Checks DrawTally, which names draw times by index up to drawTimeLimit and keeps one draw per
 * draw time and date. A draw counts as eligible when its month and day, read as month*100+day, fit
 * three digits, and as a hit when the draw equals that number. counts() gives one draw time's
 * figures and allCounts() their sum over all draw times. Adding the same draw again is reported as
 * repeated, and another number for it as conflicting.
 */
#include "checker/draw_tally.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvodrum {
namespace {

// Formats each hit as its date, its draw time's name looked up by index in drawTimes(), and the
// draw.
std::vector<std::string> hitTexts(const DrawTally& tally) {
    std::vector<std::string> texts;
    for (const HistoryHit& hit : tally.hits())
        texts.push_back(dateText(hit.date) + " " + tally.drawTimes()[hit.drawTime] + " " +
                        std::to_string(hit.draw));
    return texts;
}

TEST(DrawTallyTest, CountsEligibleDrawsAndHitsByDrawTime) {
    DrawTally tally;
    const std::size_t evening = *tally.drawTime("Evening");
    const std::size_t midday = *tally.drawTime("Midday");
    EXPECT_EQ(tally.drawTime("Evening"), evening);
    const struct {
        std::size_t drawTime;
        DrawDate date;
        int draw;
    } draws[] = {
        {evening, {2002, 9, 11}, 911},  {midday, {2002, 9, 11}, 123},  {midday, {2024, 2, 29}, 229},
        {evening, {1980, 10, 1}, 101},  {evening, {1980, 9, 30}, 930}, {midday, {1995, 1, 2}, 2},
        {evening, {2199, 12, 31}, 999}, {midday, {1900, 1, 1}, 101},
    };
    // Each draw gets its own place, file 0 and a rising line, so none of them is taken as a
    // repeat.
    std::uint64_t line = 0;
    for (const auto& d : draws)
        EXPECT_EQ(tally.add(d.drawTime, d.date, d.draw, {0, ++line}), DrawTally::Outcome::counted);

    // Evening: 9/11 and 9/30 are eligible as 911 and 930, and both match. 10/1 and 12/31 would
    // need four digits. First and last go by date, not by the order the draws were added.
    const DrawCounts eveningCounts = tally.counts(evening);
    EXPECT_EQ(eveningCounts.first, (DrawDate{1980, 9, 30}));
    EXPECT_EQ(eveningCounts.last, (DrawDate{2199, 12, 31}));
    EXPECT_EQ(eveningCounts.draws, 4);
    // October 1 is 1001, never 101; December 31 cannot be one either.
    EXPECT_EQ(eveningCounts.eligible, 2);
    EXPECT_EQ(eveningCounts.hits, 2);
    // Midday adds four draws. 9/11 with 123 is no hit, and 2/29 with 229 is a hit. 1/2 is 102
    // against 2, no hit, and 1/1 with 101 is a hit. That makes six eligible and four hits in all.
    const DrawCounts all = tally.allCounts();
    EXPECT_EQ(all.first, (DrawDate{1900, 1, 1}));
    EXPECT_EQ(all.last, (DrawDate{2199, 12, 31}));
    EXPECT_EQ(all.draws, 8);
    EXPECT_EQ(all.eligible, 6);
    EXPECT_EQ(all.hits, 4);
    // Hits come out in date order, whatever order they were added in.
    EXPECT_EQ(hitTexts(tally), (std::vector<std::string>{"1900-01-01 Midday 101", "1980-09-30 Evening 930",
                                                         "2002-09-11 Evening 911", "2024-02-29 Midday 229"}));
}

TEST(DrawTallyTest, TheSameDrawTwiceCountsOnceAndAnotherNumberConflicts) {
    DrawTally tally;
    const std::size_t day = *tally.drawTime("Pick 3 Day");
    EXPECT_EQ(tally.add(day, {2013, 9, 9}, 398, {0, 1}), DrawTally::Outcome::counted);
    EXPECT_EQ(tally.add(day, {2013, 9, 9}, 398, {1, 1}), DrawTally::Outcome::repeated);
    EXPECT_EQ(tally.add(day, {2013, 9, 9}, 399, {1, 5}), DrawTally::Outcome::conflicting);
    // The first place is kept, for the message.
    const auto [draw, place] = tally.kept(day, {2013, 9, 9});
    EXPECT_EQ(draw, 398);
    EXPECT_EQ(place.file, 0u);
    EXPECT_EQ(place.line, 1u);
    // Only the second add counted as repeated; the conflicting one adds neither a draw nor a
    // repeat.
    EXPECT_EQ(tally.repeated(), 1);
    EXPECT_EQ(tally.counts(day).draws, 1);
    // Another draw time on the same day is another draw.
    EXPECT_EQ(tally.add(*tally.drawTime("Pick 3 Night"), {2013, 9, 9}, 1, {0, 2}),
              DrawTally::Outcome::counted);
}

TEST(DrawTallyTest, DrawTimesUpToTheLimit) {
    DrawTally tally;
    // Names get indices 0, 1, ... in the order asked. Past the limit a new name gets none, while
    // known names still resolve.
    for (std::size_t i = 0; i < drawTimeLimit; ++i) EXPECT_EQ(tally.drawTime("time " + std::to_string(i)), i);
    EXPECT_EQ(tally.drawTime("one more"), std::nullopt);
    EXPECT_EQ(tally.drawTime("time 3"), 3u);
    EXPECT_EQ(tally.allCounts().draws, 0);
    EXPECT_FALSE(tally.allCounts().first);
}

}  // namespace
}  // namespace kelvodrum
