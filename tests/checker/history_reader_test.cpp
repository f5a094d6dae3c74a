/*
 * Checks HistoryFileReader, which parses draw histories in New York's CSV columns, Texas's rows or
 * plain lines of a date and a draw into one DrawTally. The Reading helper builds a reader per file
 * over a shared tally, column names and file names. It feeds the bytes in pieces, calls finish,
 * and turns the first problem into "LINE: text". The cases cover each layout split at every byte,
 * renamed columns, the same draw across files, the wording of each error and the limit on draw
 * times.
 */
#include "checker/history_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/published_histories.h"

namespace kelvodrum {
namespace {

using testing::newYorkHeader;
using testing::newYorkPublishedRows;
using testing::newYorkRow;
using testing::texasPublishedRows;

// Passed to HistoryNames as the way names are quoted in problem texts, as in 'Evening'.
std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Files read into one tally, in pieces of a given size.
class Reading {
public:
    // The file's problem as "LINE: text", or "" when it was read whole.
    std::string read(std::uint32_t file, const std::string& bytes, std::size_t pieceSize = 4096) {
        // A fresh reader per call but the same tally, so a second file adds to what the first
        // left.
        HistoryFileReader reader(tally, file, columns, names);
        bool going = true;
        // read returns false at the first problem. The loop stops there and finish is not called,
        // so the problem text comes from read.
        for (std::size_t at = 0; going && at < bytes.size(); at += pieceSize)
            going = reader.read(std::string_view(bytes).substr(at, pieceSize));
        if (going && reader.finish()) return "";
        return std::to_string(reader.problem().line) + ": " + reader.problem().text;
    }

    // Every hit as "date draw-time draw".
    std::vector<std::string> hits() const {
        std::vector<std::string> texts;
        for (const HistoryHit& hit : tally.hits())
            texts.push_back(dateText(hit.date) + " " + tally.drawTimes()[hit.drawTime] + " " +
                            std::to_string(hit.draw));
        return texts;
    }

    DrawTally tally;
    HistoryColumns columns;
    // File index 0 is named a.csv and 1 is b.csv; messages cite earlier places by these names.
    HistoryNames names{quoted, {"a.csv", "b.csv"}};
};

TEST(HistoryReaderTest, ThePublishedRowsOfNewYorkAndTexas) {
    Reading newYork;
    EXPECT_EQ(newYork.read(0, newYorkHeader + "\n" + newYorkPublishedRows), "");
    // Draw times are named after the draw columns in header order, so Evening gets index 1.
    EXPECT_EQ(newYork.tally.drawTimes(), (std::vector<std::string>{"Midday", "Evening"}));
    const DrawCounts evening = newYork.tally.counts(1);
    EXPECT_EQ(evening.first, (DrawDate{2018, 8, 5}));
    EXPECT_EQ(evening.last, (DrawDate{2019, 1, 5}));
    EXPECT_EQ(newYork.tally.allCounts().draws, 4);
    EXPECT_EQ(newYork.tally.allCounts().eligible, 4);
    EXPECT_EQ(newYork.hits(), std::vector<std::string>{});

    Reading texas;
    EXPECT_EQ(texas.read(0, texasPublishedRows), "");
    EXPECT_EQ(texas.tally.drawTimes(), std::vector<std::string>{"Pick 3 Day"});
    const DrawCounts day = texas.tally.counts(0);
    EXPECT_EQ(day.draws, 5);
    // Five Texas draws, two of them on dates whose month and day fit three digits.
    EXPECT_EQ(day.eligible, 2);
    EXPECT_EQ(day.first, (DrawDate{2007, 11, 10}));
    EXPECT_EQ(day.last, (DrawDate{2026, 10, 21}));
}

TEST(HistoryReaderTest, EachFormWithItsHits) {
    const struct {
        const char* what;
        std::string file;
        std::vector<std::string> hits;
        std::int64_t draws;
    } cases[] = {
        {"New York's form, blank midday cells, CR LF",
         newYorkHeader + "\r\n" + newYorkRow("09/02/1980", "", "902") + "\r\n" +
             newYorkRow("09/11/2002", "123", "911") + "\r\n" + newYorkRow("10/01/2002", "101", "") + "\r\n",
         {"1980-09-02 Evening 902", "2002-09-11 Evening 911"},
         4},
        {"New York's API names and dates with a time, a byte-order mark, quoted fields",
         "\xEF\xBB\xBF"
         "draw_date,\"midday_daily\",evening_daily\n\"2024-02-29T00:00:00.000\",\"2 2 9\",\"0-0-2\"\n",
         {"2024-02-29 Midday 229"},
         2},
        {"Texas's rows, the newest first",
         "Pick 3 Night,1,2,2020,0,0,2,,\nPick 3 Night,1,1,2020,1,0,1,2,\n",
         {"2020-01-01 Pick 3 Night 101"},
         2},
        {"lines of a date and a draw, by comma, tab and blanks",
         "2002-09-11,911\n2002-09-12\t912\tEvening\n2002-09-13   9 1 3   Pick 3 Day\n09/14/2002 9-1-4\n"
         "2002-10-01,101\n2002-01-01,\n",
         {"2002-09-11 Daily 911", "2002-09-12 Evening 912", "2002-09-13 Pick 3 Day 913",
          "2002-09-14 Daily 914"},
         5},
        {"a draw time quoted with a comma in it",
         "2002-01-02,102,\"Pick 3, Day\"\n",
         {"2002-01-02 Pick 3, Day 102"},
         1},
    };
    // A blank draw cell adds no draw: the New York case has three rows but four draws. Plain lines
    // with no draw time go under Daily. 2002-10-01 counts as a draw without being eligible, and
    // 2002-01-01 with no draw adds nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A piece of one byte cuts every line at every byte; the result must equal reading the
        // file whole.
        for (const std::size_t pieceSize : {std::size_t{1}, std::size_t{4096}}) {
            Reading reading;
            EXPECT_EQ(reading.read(0, c.file, pieceSize), "");
            EXPECT_EQ(reading.hits(), c.hits);
            EXPECT_EQ(reading.tally.allCounts().draws, c.draws);
        }
    }
}

// The draw column's name becomes the draw time, so the hit reads Pick 3.
TEST(HistoryReaderTest, ColumnsNamedForAnotherHeader) {
    Reading reading;
    reading.columns.date = "When";
    reading.columns.draws = {"Pick 3"};
    EXPECT_EQ(reading.read(0, "Game,When,Pick 3\nx,2002-09-11,911\n"), "");
    EXPECT_EQ(reading.hits(), std::vector<std::string>{"2002-09-11 Pick 3 911"});

    Reading missing;
    missing.columns.draws = {"Pick 4"};
    EXPECT_EQ(
        missing.read(0, "Date,Pick 3\n"),
        "1: the columns 'Date', 'Pick 3', no 'Pick 4', expected a date column and pick-3 draw columns (name "
        "them with --date-column NAME and --draw-column NAME)");
}

TEST(HistoryReaderTest, TheSameDrawInTwoFilesCountsOnceAndTwoNumbersAreAnError) {
    Reading reading;
    const std::string first = newYorkHeader + "\n" + newYorkRow("09/11/2002", "", "911") + "\n";
    EXPECT_EQ(reading.read(0, first), "");
    // The second file repeats the 9/11 row and adds 9/12: one repeat, two draws.
    EXPECT_EQ(reading.read(1, first + newYorkRow("09/12/2002", "", "912") + "\n"), "");
    EXPECT_EQ(reading.tally.repeated(), 1);
    EXPECT_EQ(reading.tally.allCounts().draws, 2);
    // The plain form's Evening is the same draw time as New York's.
    EXPECT_EQ(reading.read(1, "2002-09-12,912,Evening\n"), "");
    EXPECT_EQ(reading.read(1, "\n2002-09-11,119,Evening\n"),
              "2: 119 for the 'Evening' draw of 2002-09-11, expected 911 as at a.csv:2");
}

TEST(HistoryReaderTest, BadInputNamesItsLineWhatWasFoundAndWhatWasExpected) {
    const std::string dateForms = "expected a date as MM/DD/YYYY, YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS";
    const std::string drawForms = "expected a draw of three digits (911, 002, 9-1-1 or 9 1 1)";
    const struct {
        std::string file;
        std::string problem;
    } cases[] = {
        {"", "0: no line at all, expected a draw history"},
        {"\r\n\n", "0: no line at all, expected a draw history"},
        {newYorkHeader + "\n", "0: no draw in it, expected at least one line with a date and a draw"},
        {newYorkHeader + "\n" + newYorkRow("09/11/2002", "", "") + "\n",
         "0: no draw in it, expected at least one line with a date and a draw"},
        {"Date Drawn,Numbers\n2002-09-11,911\n",
         "1: the columns 'Date Drawn', 'Numbers', expected a date column and pick-3 draw columns (name them "
         "with "
         "--date-column NAME and --draw-column NAME)"},
        {newYorkHeader + "\n" + newYorkRow("09/31/2002", "123", "911") + "\n",
         "2: '09/31/2002' in column 'Draw Date', " + dateForms},
        {newYorkHeader + "\n" + newYorkRow("09/11/2002", "91", "911") + "\n",
         "2: '91' in column 'Midday Daily #', " + drawForms},
        {newYorkHeader + "\n08/05/2018,232,7,214\n", "2: 4 fields, expected 13 as in the header"},
        {"2002-09-11,911\n1850-09-11,911\n", "2: '1850-09-11', expected a date in the years 1900 to 2199"},
        {"2002-09-11,911\n2002-09-11\n",
         "2: '2002-09-11', expected a date and a draw, with a draw time after them or none"},
        {"2002-09-11,911,Evening,x\n",
         "1: 4 fields, expected a date and a draw, with a draw time after them or none"},
        {"2002-09-11,9111\n", "1: '9111' after the date, " + drawForms},
        {"2002-13-11,911\n", "1: '2002-13-11', " + dateForms},
        {"Pick 3 Day,9,31,2013,3,9,8,20,\n",
         "1: '9/31/2013' in fields 2 to 4 (month, day, year), expected a day that exists"},
        {"Pick 3 Day,9,9,2013,3,10,8,20,\n", "1: '10' in field 6, expected a digit of the draw"},
        {"Pick 3 Day,9,9,2013,3,,8,20,\n",
         "1: a blank digit in fields 5 to 7, expected the draw's three digits"},
        {texasPublishedRows + "Pick 3 Day,9,9,2013,3,9,8\n",
         "6: 7 fields, expected 9 as in Texas's rows (game and draw time, month, day, year, three digits, "
         "sum, "
         "Fireball)"},
        {"2002-09-11,\"911\"x\n", "1: text after a closing quote, expected a comma or the line's end"},
        {"2002-09-11,9\"11\n", "1: a quote inside a field, expected quotes around the whole field"},
        {"2002-09-11,911\n2002-09-12,\"912\n", "2: a quote that opens a field, expected its closing quote"},
        {"2002-09-11,911\n\"" + std::string(csvRecordByteLimit + 1, 'x'),
         "2: a line of more than 1048576 bytes, expected a line of a draw history"},
        {"2002-09-11,9" + std::string(100, '1') + "\n",
         "1: '9" + std::string(59, '1') + "'... after the date, " + drawForms},
    };
    for (const auto& c : cases) {
        // Only the first 200 bytes go into the trace, since one case is over a megabyte.
        SCOPED_TRACE(c.file.substr(0, 200));
        Reading reading;
        EXPECT_EQ(reading.read(0, c.file), c.problem);
    }
}

// One name more than drawTimeLimit. The 33rd line brings the name that does not fit, and the
// message puts the limit at 32.
TEST(HistoryReaderTest, NoMoreDrawTimesThanTheLimit) {
    Reading reading;
    std::string file;
    for (std::size_t i = 0; i <= drawTimeLimit; ++i)
        file += "2002-09-11,911,time " + std::to_string(i) + "\n";
    EXPECT_EQ(reading.read(0, file), "33: the draw time 'time 32', expected no more than 32 draw times");
}

}  // namespace
}  // namespace kelvodrum
