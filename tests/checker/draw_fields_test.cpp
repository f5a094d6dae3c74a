/*
 * Checks the draw-file field parsers. parseDrawDate takes month/day/year with a one- or two-digit
 * month and day, or year-month-day with an optional Thh:mm:ss and milliseconds; it trims
 * surrounding blanks and rejects days the calendar lacks. parseDraw takes three digits written
 * together or separated by dashes or blanks.
 */
#include "checker/draw_fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvodrum {
namespace {

TEST(DrawFieldsTest, DatesInThePublishedForms) {
    const struct {
        const char* text;
        // nullopt marks a text that must be refused; 1900-02-29 fails because 1900 is a century
        // year not divisible by 400, while 2000-02-29 passes.
        std::optional<DrawDate> date;
    } cases[] = {
        {"09/11/2002", DrawDate{2002, 9, 11}},
        {"9/1/2002", DrawDate{2002, 9, 1}},
        {" 08/05/2018\t", DrawDate{2018, 8, 5}},
        {"2002-09-11", DrawDate{2002, 9, 11}},
        {"2018-08-05T00:00:00", DrawDate{2018, 8, 5}},
        {"2018-08-05T00:00:00.000", DrawDate{2018, 8, 5}},
        {"2000-02-29", DrawDate{2000, 2, 29}},
        {"02/29/2024", DrawDate{2024, 2, 29}},
        // Days that do not exist, and forms that are not these.
        {"1900-02-29", std::nullopt},
        {"02/29/2023", std::nullopt},
        {"2002-09-31", std::nullopt},
        {"13/01/2002", std::nullopt},
        {"00/10/2002", std::nullopt},
        {"09/11/02", std::nullopt},
        {"009/11/2002", std::nullopt},
        {"2002-9-11", std::nullopt},
        {"2002-09-11 00:00:00", std::nullopt},
        {"2002-09-11T24:00:00", std::nullopt},
        {"2002-09-11T00:00", std::nullopt},
        {"2002-09-11T00:00:00.", std::nullopt},
        {"2002-09-11x", std::nullopt},
        {"09/11/2002/", std::nullopt},
        {"Draw Date", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DrawDate date;
        // The date is compared only when parsing reported success.
        EXPECT_EQ(parseDrawDate(c.text, date), c.date.has_value());
        if (c.date) {
            EXPECT_EQ(date, *c.date);
        }
    }
    // dateText writes the zero-padded year-month-day form; monthDayNumber is month × 100 + day, so
    // 29 February gives 229.
    EXPECT_EQ(dateText(DrawDate{2002, 9, 11}), "2002-09-11");
    EXPECT_EQ(monthDayNumber(DrawDate{2024, 2, 29}), 229);
}

// The digits take one dash between them, or any run of blanks or tabs, but not the two mixed;
// anything else gives noNumber.
TEST(DrawFieldsTest, DrawsTogetherOrApart) {
    const struct {
        const char* text;
        int draw;
    } cases[] = {
        {"911", 911},        {"002", 2},           {" 000 ", 0},       {"9-1-1", 911},
        {"9 1 1", 911},      {"0\t0  2", 2},       {"11", noNumber},   {"9111", noNumber},
        {"9-1 1", noNumber}, {"9--1-1", noNumber}, {"9-1-", noNumber}, {"9 1 1 1", noNumber},
        {"91-1", noNumber},  {"a11", noNumber},    {"", noNumber},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDraw(c.text), c.draw);
    }
    // The second argument caps the digits: three digits against a cap of 2, or an empty text, give
    // noNumber.
    EXPECT_EQ(parseSmallNumber(" 12 ", 2), 12);
    EXPECT_EQ(parseSmallNumber("123", 2), noNumber);
    EXPECT_EQ(parseSmallNumber("", 2), noNumber);
}

}  // namespace
}  // namespace kelvodrum
