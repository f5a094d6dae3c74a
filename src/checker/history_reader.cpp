/*
 * Reads one draw history file into a DrawTally, in one of three forms chosen from its first record
 * that is not blank: plain lines of date, draw and optional draw time; Texas's nine-field rows; or
 * a header naming a date column and draw columns. Bytes go to records_ through read and finish,
 * with this reader handed along to take each CSV record. take dispatches on form_, and every row
 * reader ends in addDraw. The first failure is stored by fail in problem_, and from then on read
 * and finish give false without reading on.
 */
#include "checker/history_reader.h"

#include <algorithm>
#include <cctype>

namespace kelvodrum {

namespace {

// Named in messages about a date or a draw that cannot be read.
constexpr std::string_view dateForms = "a date as MM/DD/YYYY, YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS";
constexpr std::string_view drawForms = "a draw of three digits (911, 002, 9-1-1 or 9 1 1)";
// Texas's rows: game and draw time, month, day, year, three digits, sum,
// Fireball.
constexpr std::size_t texasFields = 9;
// A message shows this many bytes of a text at most, and this many columns.
constexpr std::size_t shownBytes = 60;
// Longer headers are listed as the first 16 and a count of the others.
constexpr std::size_t shownColumns = 16;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A header name as compared with the names the reader knows: its letters
// and digits, lower case ("Midday Daily #" and "midday_daily" alike).
std::string comparable(std::string_view name) {
    std::string letters;
    for (const char c : name) {
        // "Midday Daily #" gives "middaydaily", as does "midday_daily".
        if (std::isalnum(static_cast<unsigned char>(c)) != 0)
            letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return letters;
}

bool isBlankLine(const CsvRecord& record) {
    // A record of one field that is empty or blank, as an empty line gives.
    return record.fieldCount == 1 && withoutBlanks(record.fields[0]).empty();
}

bool isBlankRecord(const CsvRecord& record) {
    // Unlike isBlankLine, this also takes ",,," and rows of blank cells.
    return std::all_of(record.fields.begin(), record.fields.end(),
                       [](std::string_view field) { return withoutBlanks(field).empty(); });
}

std::string drawText(int draw) {
    const std::string digits = std::to_string(draw);
    // Pads to three digits: 7 gives "007", 911 stays "911".
    return std::string(3 - std::min<std::size_t>(3, digits.size()), '0') + digits;
}

// The words of a line split at runs of blanks, as views into it.
std::vector<std::string_view> blankSeparated(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && isBlank(line[at])) ++at;
        const std::size_t start = at;
        while (at < line.size() && !isBlank(line[at])) ++at;
        // Leading, trailing and repeated blanks give no empty words: "  9  1 " gives "9" and "1".
        if (at > start) words.push_back(line.substr(start, at - start));
    }
    return words;
}

// The view of `whole` from the start of `first` to the end of `last`, both
// views into it.
std::string_view spanning(std::string_view whole, std::string_view first, std::string_view last) {
    // Works by pointer distance, so both views must lie inside whole; the words of blankSeparated
    // do.
    const auto start = static_cast<std::size_t>(first.data() - whole.data());
    const auto end = static_cast<std::size_t>(last.data() + last.size() - whole.data());
    return whole.substr(start, end - start);
}

// A line of the plain form as its fields: date, draw and draw time (empty
// when none is named); nothing when the line has more than three.
struct PlainFields {
    std::string_view date;
    std::string_view draw;
    std::string_view drawTime;
    std::size_t count = 0;
};

PlainFields plainFields(const CsvRecord& record) {
    PlainFields fields;
    // More than one CSV field means the line used commas, and its fields are taken as they are,
    // blanks still around them.
    if (record.fields.size() > 1) {
        // Comma-separated.
        fields.count = record.fields.size();
        fields.date = record.fields[0];
        fields.draw = record.fields[1];
        if (fields.count > 2) fields.drawTime = record.fields[2];
        return fields;
    }
    const std::string_view line = withoutBlanks(record.fields[0]);
    if (line.find('\t') != std::string_view::npos) {
        std::vector<std::string_view> parts;
        std::size_t start = 0;
        // "2001-09-11\t\t911" splits into "2001-09-11", "" and "911"; dropping the blank part
        // leaves two fields.
        for (std::size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
            parts.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
        parts.push_back(line.substr(start));
        // Runs of tabs, and blanks around them, separate as one.
        std::erase_if(parts, [](std::string_view part) { return withoutBlanks(part).empty(); });
        fields.count = parts.size();
        if (!parts.empty()) fields.date = parts[0];
        if (parts.size() > 1) fields.draw = parts[1];
        if (parts.size() > 2) fields.drawTime = parts[2];
        return fields;
    }
    // Blank-separated: the draw is one word ("911", "9-1-1") or three
    // digits apart ("9 1 1"); the words after it name the draw time.
    const std::vector<std::string_view> words = blankSeparated(line);
    // The blank form never gives more than three fields: the words past the draw all become the
    // draw time.
    fields.count = std::min<std::size_t>(words.size(), 2);
    if (words.empty()) return fields;
    fields.date = words[0];
    if (words.size() < 2) return fields;
    std::size_t next = 2;
    fields.draw = words[1];
    // "09/11/2001 9 1 1 Evening" has five words: the three single digits become the draw "9 1 1",
    // and next moves to 4.
    if (words.size() >= 4 && words[1].size() == 1 && words[2].size() == 1 && words[3].size() == 1 &&
        isDigit(words[1][0]) && isDigit(words[2][0]) && isDigit(words[3][0])) {
        fields.draw = spanning(line, words[1], words[3]);
        next = 4;
    }
    if (next < words.size()) {
        // Every word from next to the end, blanks between them kept: "Pick 3 Day" stays one draw
        // time.
        fields.drawTime = spanning(line, words[next], words.back());
        fields.count = 3;
    }
    return fields;
}

// A date of the history: one that parseDrawDate reads, within the years.
bool readHistoryDate(std::string_view text, DrawDate& date) {
    // A date that parses but falls outside 1900 to 2199 is refused here; failOnDate then tells the
    // two cases apart.
    return parseDrawDate(text, date) && withinHistoryYears(date);
}

}  // namespace

HistoryFileReader::HistoryFileReader(DrawTally& tally, std::uint32_t file, const HistoryColumns& columns,
                                     const HistoryNames& names)
    : tally_(tally), file_(file), columns_(columns), names_(names) {}

bool HistoryFileReader::read(std::string_view bytes) {
    // Once a problem is stored, nothing more is read.
    if (!problem_.text.empty()) return false;
    // When records_ stops, failOnCsv turns its fault into a problem; with no CSV fault, the stop
    // came from take, which has already stored one.
    return records_.read(bytes, *this) || failOnCsv();
}

bool HistoryFileReader::finish() {
    if (!problem_.text.empty()) return false;
    // records_ may still hold a last record without its line end, which reaches take here.
    if (!records_.finish(*this)) return failOnCsv();
    // draws_ counts repeats too, so a file made only of repeats is still accepted. form_ tells an
    // empty file from one that had lines but no draw.
    if (draws_ == 0) {
        return fail(0, form_ == Form::notYetKnown
                           ? "no line at all, expected a draw history"
                           : "no draw in it, expected at least one line with a date and a draw");
    }
    return true;
}

bool HistoryFileReader::failOnCsv() {
    switch (records_.fault()) {
        case CsvFault::none:
            return false;
        case CsvFault::quoteInUnquotedField:
            return fail(records_.faultLine(),
                        "a quote inside a field, expected quotes around the whole field");
        case CsvFault::textAfterClosingQuote:
            return fail(records_.faultLine(),
                        "text after a closing quote, expected a comma or the line's end");
        case CsvFault::unclosedQuote:
            return fail(records_.faultLine(), "a quote that opens a field, expected its closing quote");
        case CsvFault::recordTooLong:
            return fail(records_.faultLine(), "a line of more than " + std::to_string(csvRecordByteLimit) +
                                                  " bytes, expected a line of a draw history");
    }
    // Reached only with a fault value outside the cases.
    return false;
}

bool HistoryFileReader::take(const CsvRecord& record) {
    // A row of empty cells under a header is a row without draws, and has
    // as many as the header.
    if (form_ == Form::header) return isBlankLine(record) || takeHeaderRow(record);
    if (isBlankLine(record) || isBlankRecord(record)) return true;
    switch (form_) {
        case Form::notYetKnown:
            // The first record that is not blank picks the form for the whole file.
            return recognize(record);
        case Form::header:
            return takeHeaderRow(record);
        case Form::texas:
            return takeTexasRow(record);
        case Form::plain:
            return takePlainRow(record);
    }
    return false;
}

bool HistoryFileReader::recognize(const CsvRecord& record) {
    const std::string_view first = withoutBlanks(record.fields[0]);
    // A leading digit is read as the start of a date, as in "09/11/2001" or "2001-09-11".
    if (!first.empty() && isDigit(first[0])) {
        form_ = Form::plain;
        return takePlainRow(record);
    }
    // Nine fields with a one- or two-digit month in field 2: Texas's rows, which carry no header.
    if (record.fieldCount == texasFields && parseSmallNumber(record.fields[1], 2) != noNumber) {
        form_ = Form::texas;
        return takeTexasRow(record);
    }
    form_ = Form::header;
    // Anything else is a header; the record is its names, not a draw.
    return takeHeader(record);
}

bool HistoryFileReader::takeHeader(const CsvRecord& record) {
    for (const std::string_view field : record.fields) header_.emplace_back(withoutBlanks(field));
    const auto named = [&](std::string_view name) {
        // Exact match on the trimmed name; header_.size() when absent.
        return static_cast<std::size_t>(std::find(header_.begin(), header_.end(), name) - header_.begin());
    };
    const std::string wanted =
        "expected a date column and pick-3 draw columns (name them with --date-column NAME and "
        "--draw-column NAME)";
    if (columns_.date) {
        // Names from --date-column and --draw-column are matched exactly, case and all, unlike the
        // defaults.
        dateColumn_ = named(*columns_.date);
        if (dateColumn_ == header_.size())
            return fail(record.line, columnList() + ", no " + shown(*columns_.date) + ", " + wanted);
    } else {
        // Without a named date column, the first one whose letters read "drawdate" or "date" is
        // taken; none leaves header_.size(), refused below.
        dateColumn_ =
            static_cast<std::size_t>(std::find_if(header_.begin(), header_.end(),
                                                  [](const std::string& name) {
                                                      const std::string letters = comparable(name);
                                                      return letters == "drawdate" || letters == "date";
                                                  }) -
                                     header_.begin());
    }
    for (const std::string& name : columns_.draws) {
        const std::size_t column = named(name);
        if (column == header_.size())
            return fail(record.line, columnList() + ", no " + shown(name) + ", " + wanted);
        // A named draw column's own name becomes its draw time.
        const std::optional<std::size_t> drawTime = tally_.drawTime(name);
        if (!drawTime)
            return fail(record.line, "more draw times than " + std::to_string(drawTimeLimit) + ", " + wanted);
        drawColumns_.emplace_back(column, *drawTime);
    }
    if (columns_.draws.empty()) {
        // The default columns map to the draw times Midday and Evening.
        const std::pair<std::string_view, std::string_view> known[] = {{"middaydaily", "Midday"},
                                                                       {"eveningdaily", "Evening"}};
        for (std::size_t column = 0; column < header_.size(); ++column) {
            const std::string letters = comparable(header_[column]);
            for (const auto& [name, drawTime] : known) {
                if (letters != name) continue;
                const std::optional<std::size_t> index = tally_.drawTime(drawTime);
                if (!index) return fail(record.line, "more draw times than " + std::to_string(drawTimeLimit));
                drawColumns_.emplace_back(column, *index);
            }
        }
    }
    if (dateColumn_ == header_.size() || drawColumns_.empty())
        return fail(record.line, columnList() + ", " + wanted);
    std::size_t columnsRead = dateColumn_ + 1;
    // One past the rightmost column read: date column 0 and draw columns 3 and 5 give 6.
    for (const auto& [column, drawTime] : drawColumns_) columnsRead = std::max(columnsRead, column + 1);
    records_.keepFields(columnsRead);
    return true;
}

bool HistoryFileReader::takeHeaderRow(const CsvRecord& record) {
    // fieldCount, not fields.size(), is checked, since the fields kept were cut to the columns
    // read.
    if (record.fieldCount != header_.size()) {
        return fail(record.line, std::to_string(record.fieldCount) + " fields, expected " +
                                     std::to_string(header_.size()) + " as in the header");
    }
    // The date is read with the first draw: a row without one is no draw.
    DrawDate date;
    bool dated = false;
    // A row whose draw cells are all blank adds nothing and is not failed even for an unreadable
    // date.
    for (const auto& [column, drawTime] : drawColumns_) {
        const std::string_view cell = record.fields[column];
        if (withoutBlanks(cell).empty()) continue;
        if (!dated) {
            const std::string_view dateCell = record.fields[dateColumn_];
            // Read once per row; the date is shared by every draw column.
            dated = readHistoryDate(dateCell, date);
            if (!dated)
                return failOnDate(dateCell, " in column " + shown(header_[dateColumn_]), dateForms,
                                  record.line);
        }
        const int draw = parseDraw(cell);
        if (draw == noNumber) {
            return fail(record.line, shown(cell) + " in column " + shown(header_[column]) + ", expected " +
                                         std::string(drawForms));
        }
        if (!addDraw(drawTime, date, draw, record.line)) return false;
    }
    return true;
}

bool HistoryFileReader::takeTexasRow(const CsvRecord& record) {
    const auto& fields = record.fields;
    if (record.fieldCount != texasFields) {
        return fail(record.line,
                    std::to_string(record.fieldCount) +
                        " fields, expected 9 as in Texas's rows (game and draw time, month, day, "
                        "year, three digits, sum, Fireball)");
    }
    const std::string_view name = withoutBlanks(fields[0]);
    if (name.empty())
        return fail(record.line, "no game and draw time in field 1, expected one such as 'Pick 3 Day'");
    // Fields 2 to 4 are month, day and year. A field that is no number gives noNumber, which
    // dateExists refuses.
    const DrawDate date{parseSmallNumber(fields[3], 4), parseSmallNumber(fields[1], 2),
                        parseSmallNumber(fields[2], 2)};
    if (!dateExists(date.year, date.month, date.day) || !withinHistoryYears(date)) {
        // The message shows the three fields as one "M/D/Y" text, each trimmed.
        const std::string monthDayYear = std::string(withoutBlanks(fields[1])) + "/" +
                                         std::string(withoutBlanks(fields[2])) + "/" +
                                         std::string(withoutBlanks(fields[3]));
        return failOnDate(monthDayYear, " in fields 2 to 4 (month, day, year)", "a day that exists",
                          record.line);
    }
    int draw = 0;
    int blankDigits = 0;
    for (std::size_t column = 4; column < 7; ++column) {
        // A blank field also gives noNumber, so blanks are counted before the noNumber test.
        const int digit = parseSmallNumber(fields[column], 1);
        if (withoutBlanks(fields[column]).empty()) {
            ++blankDigits;
        } else if (digit == noNumber) {
            return fail(record.line, shown(fields[column]) + " in field " + std::to_string(column + 1) +
                                         ", expected a digit of the draw");
        }
        // Blank digits add 0; the row is used only if none is blank. 9, 1, 1 give 911.
        draw = draw * 10 + std::max(digit, 0);
    }
    // A row whose three digit fields are all blank has no draw yet and is skipped.
    if (blankDigits == 3) return true;
    if (blankDigits > 0)
        return fail(record.line, "a blank digit in fields 5 to 7, expected the draw's three digits");
    return addDraw(name, date, draw, record.line);
}

bool HistoryFileReader::takePlainRow(const CsvRecord& record) {
    const PlainFields fields = plainFields(record);
    const std::string expected = "expected a date and a draw, with a draw time after them or none";
    // Only the comma and tab forms can give more than three fields.
    if (fields.count > 3) return fail(record.line, std::to_string(fields.count) + " fields, " + expected);
    // A single field, such as a lone date, is refused with the line's text.
    if (fields.count < 2) return fail(record.line, shown(record.fields[0]) + ", " + expected);
    DrawDate date;
    if (!readHistoryDate(fields.date, date)) return failOnDate(fields.date, "", dateForms, record.line);
    // A date with a blank draw is a day without a draw, not a fault.
    if (withoutBlanks(fields.draw).empty()) return true;
    const int draw = parseDraw(fields.draw);
    if (draw == noNumber)
        return fail(record.line, shown(fields.draw) + " after the date, expected " + std::string(drawForms));
    const std::string_view drawTime = withoutBlanks(fields.drawTime);
    // A line that names no draw time goes under plainDrawTime.
    return addDraw(drawTime.empty() ? plainDrawTime : drawTime, date, draw, record.line);
}

bool HistoryFileReader::failOnDate(std::string_view text, const std::string& where, std::string_view expected,
                                   std::uint64_t line) {
    DrawDate date;
    // Parses again only to choose the message: a readable date outside 1900 to 2199 is told apart
    // from text that is no date.
    if (parseDrawDate(text, date) && !withinHistoryYears(date)) {
        return fail(line, shown(text) + where + ", expected a date in the years " +
                              std::to_string(firstHistoryYear) + " to " + std::to_string(lastHistoryYear));
    }
    return fail(line, shown(text) + where + ", expected " + std::string(expected));
}

bool HistoryFileReader::addDraw(std::string_view drawTime, const DrawDate& date, int draw,
                                std::uint64_t line) {
    // Consecutive rows of the same draw time skip the name search in tally_.drawTime.
    if (!hasLastDrawTime_ || drawTime != lastDrawTimeName_) {
        const std::optional<std::size_t> index = tally_.drawTime(drawTime);
        if (!index) {
            return fail(line, "the draw time " + shown(drawTime) + ", expected no more than " +
                                  std::to_string(drawTimeLimit) + " draw times");
        }
        lastDrawTimeName_ = drawTime;
        lastDrawTime_ = *index;
        hasLastDrawTime_ = true;
    }
    return addDraw(lastDrawTime_, date, draw, line);
}

bool HistoryFileReader::addDraw(std::size_t drawTime, const DrawDate& date, int draw, std::uint64_t line) {
    // Counted before add, so repeats count as draws for finish.
    ++draws_;
    if (tally_.add(drawTime, date, draw, DrawPlace{file_, line}) != DrawTally::Outcome::conflicting)
        return true;
    const auto [kept, place] = tally_.kept(drawTime, date);
    // For a kept 911 and a given 912 on 2001-09-11, it names 912, the draw time, the date, 911 as
    // expected, and the file and line where 911 was read.
    return fail(line, drawText(draw) + " for the " + shown(tally_.drawTimes()[drawTime]) + " draw of " +
                          dateText(date) + ", expected " + drawText(kept) + " as at " +
                          names_.files[place.file] + ":" + std::to_string(place.line));
}

bool HistoryFileReader::fail(std::uint64_t line, std::string text) {
    // Only the first failure is stored, since reading stops at it.
    problem_ = HistoryProblem{line, std::move(text)};
    return false;
}

std::string HistoryFileReader::shown(std::string_view text) const {
    if (text.size() <= shownBytes) return names_.quote(text);
    std::size_t cut = shownBytes;
    // Not inside a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return names_.quote(text.substr(0, cut)) + "...";
}

std::string HistoryFileReader::columnList() const {
    // The list is named in the singular for one column.
    std::string list = header_.size() == 1 ? "the column " : "the columns ";
    for (std::size_t i = 0; i < std::min(header_.size(), shownColumns); ++i)
        list += (i == 0 ? "" : ", ") + shown(header_[i]);
    if (header_.size() > shownColumns)
        list += " and " + std::to_string(header_.size() - shownColumns) + " others";
    return list;
}

}  // namespace kelvodrum
