/*
 * Checks that dayTable gives each of the 365 days a distinct label of month times 100 plus day of
 * month, with February 29 skipped.
 */
#include "generator/day_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kelvodrum {
namespace {

TEST(DayTable, LabelsFollowTheCalendarWithoutFebruary29) {
    struct Case {
        int day;
        const char* label;
    };
    // Day 60 follows 228 with 301, where a February 29 would otherwise fall.
    const Case cases[] = {{1, "101"},  {31, "131"},  {32, "201"},   {59, "228"},
                          {60, "301"}, {273, "930"}, {274, "1001"}, {365, "1231"}};
    for (const Case& c : cases) EXPECT_EQ(dayTable::label(c.day), c.label) << "day " << c.day;

    std::set<std::string> labels;
    for (int day = 1; day <= dayTable::dayCount; ++day) labels.emplace(dayTable::label(day));
    EXPECT_EQ(labels.size(), 365u);
    EXPECT_EQ(labels.count("229"), 0u);
}

TEST(DayTable, EveryLabelIsMonthTimesHundredPlusDay) {
    const int monthLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int day = 0;
    for (int month = 1; month <= 12; ++month) {
        for (int dayOfMonth = 1; dayOfMonth <= monthLengths[month - 1]; ++dayOfMonth) {
            EXPECT_EQ(dayTable::label(++day), std::to_string(month * 100 + dayOfMonth));
        }
    }
}

}  // namespace
}  // namespace kelvodrum
