#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/csv_records.h"
#include "checker/draw_tally.h"

namespace kelvodrum {

// The columns named on the command line (--date-column, --draw-column) for
// a header the reader does not know. Given, they replace the columns it
// would find by their names.
struct HistoryColumns {
    std::optional<std::string> date;
    std::vector<std::string> draws;
};

// How messages show what they name: text found in a file, quoted so that no
// control character reaches the terminal raw, and the files by their index.
struct HistoryNames {
    std::string (*quote)(std::string_view text) = nullptr;
    std::vector<std::string> files;
};

// What is wrong with a file: the line (0 for the file as a whole), and what
// was found there and what was expected, in a few words.
struct HistoryProblem {
    std::uint64_t line = 0;
    std::string text;
};

// The draw time of the lines of a date and a draw that name none.
inline constexpr std::string_view plainDrawTime = "Daily";

// Reads one file of a published draw history into the tally, recognizing
// its form by its first line that is not blank:
// - a CSV header naming its columns: New York's export (a "Draw Date"
//   column, "Midday Daily #" and "Evening Daily #" as the draws of two draw
//   times, the Socrata names draw_date, midday_daily and evening_daily
//   alike), or any header with the columns given in HistoryColumns; every
//   row then has as many fields as the header, and an empty draw cell is no
//   draw;
// - Texas's headerless rows: game and draw time ("Pick 3 Day"), month, day,
//   year, the three digits, a sum and a Fireball digit (either may be
//   blank), the sum and the Fireball ignored;
// - lines of a date and a draw, separated by a comma, a tab or blanks, with
//   an optional draw time after them ("2002-09-11,911,Evening").
// Blank lines are skipped everywhere. The first problem stops the reading.
class HistoryFileReader final : private CsvRecordSink {
public:
    // The file's draws go to the tally with `file` as their place's file.
    HistoryFileReader(DrawTally& tally, std::uint32_t file, const HistoryColumns& columns,
                      const HistoryNames& names);

    // The next piece of the file's bytes: false once a problem is found.
    bool read(std::string_view bytes);
    // The end of the file: false for a problem, and for a file without a
    // draw.
    bool finish();

    const HistoryProblem& problem() const { return problem_; }
    // The draws read, repeats included.
    std::int64_t draws() const { return draws_; }

private:
    enum class Form { notYetKnown, header, texas, plain };

    bool take(const CsvRecord& record) override;
    bool recognize(const CsvRecord& record);
    bool takeHeader(const CsvRecord& record);
    bool takeHeaderRow(const CsvRecord& record);
    bool takeTexasRow(const CsvRecord& record);
    bool takePlainRow(const CsvRecord& record);
    // A draw of the named draw time read on the record's line.
    bool addDraw(std::string_view drawTime, const DrawDate& date, int draw, std::uint64_t line);
    bool addDraw(std::size_t drawTime, const DrawDate& date, int draw, std::uint64_t line);
    // Fails on a text that is no date of the history: outside its years, or
    // not `expected`; `where` says where it stood.
    bool failOnDate(std::string_view text, const std::string& where, std::string_view expected,
                    std::uint64_t line);
    bool fail(std::uint64_t line, std::string text);
    bool failOnCsv();
    // Text found in the file as a message shows it: quoted, cut when long.
    std::string shown(std::string_view text) const;
    std::string columnList() const;

    DrawTally& tally_;
    std::uint32_t file_;
    const HistoryColumns& columns_;
    const HistoryNames& names_;
    CsvRecords records_;
    Form form_ = Form::notYetKnown;
    // The header's names, its date column, and its draw columns with their
    // draw times in the tally.
    std::vector<std::string> header_;
    std::size_t dateColumn_ = 0;
    std::vector<std::pair<std::size_t, std::size_t>> drawColumns_;
    // The last draw time named in a row, which the next row most likely
    // names too.
    std::string lastDrawTimeName_;
    std::size_t lastDrawTime_ = 0;
    bool hasLastDrawTime_ = false;
    std::int64_t draws_ = 0;
    HistoryProblem problem_;
};

}  // namespace kelvodrum
