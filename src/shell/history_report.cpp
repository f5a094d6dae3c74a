/*
 * Builds the text of the history report and of the hits CSV from a DrawTally. Table measures every
 * cell, pads each column to its widest cell, and joins the columns with two blanks. countsRow
 * turns one DrawCounts into the eight cells of the counts table. The report shows draw times
 * through shownName; the CSV keeps the raw names, quoted by csvField.
 */
#include "shell/history_report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "checker/binomial_tail.h"
#include "checker/draw_tally.h"
#include "shell/shown_name.h"

namespace kelvodrum {

namespace {

// The columns a terminal gives the text: one for each UTF-8 character.
std::size_t widthOf(const std::string& text) {
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx); "é" is two bytes, C3 A9,
    // and counts 1.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string drawText(int draw) {
    char text[8];
    // Zero-padded to three digits: 7 gives "007", 911 gives "911".
    std::snprintf(text, sizeof text, "%03d", draw);
    return text;
}

// eligible / 1000, exactly: "12.300".
std::string expectedHitsText(std::int64_t eligible) {
    char text[32];
    // An integer quotient and remainder, so there is no rounding: 12300 eligible days give
    // "12.300" and 5 give "0.005".
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(eligible / drawOutcomes),
                  static_cast<long long>(eligible % drawOutcomes));
    return text;
}

// A table whose columns take the width of their widest cell, two blanks
// between them, each aligned as its letter in `alignment` says: 'l' left,
// 'r' right.
class Table {
public:
    explicit Table(std::string alignment) : alignment_(std::move(alignment)) {}
    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

    std::string text() const {
        std::vector<std::size_t> widths;
        for (const auto& row : rows_) {
            // Rows may differ in length; widths grows to the longest row seen.
            widths.resize(std::max(widths.size(), row.size()));
            for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], widthOf(row[i]));
        }
        std::string text;
        for (const auto& row : rows_) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i) {
                // Never negative, since widths[i] is the largest widthOf in column i.
                const std::string padding(widths[i] - widthOf(row[i]), ' ');
                if (i > 0) line += "  ";
                // alignment_ needs a letter for every column a row has: the counts table uses
                // eight, the hits table three.
                line += alignment_[i] == 'l' ? row[i] + padding : padding + row[i];
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            text += line + "\n";
        }
        return text;
    }

private:
    std::string alignment_;
    std::vector<std::vector<std::string>> rows_;
};

std::vector<std::string> countsRow(const std::string& name, const DrawCounts& counts) {
    // "-" stands for a first or last day when no draw was seen.
    return {name,
            counts.first ? dateText(*counts.first) : "-",
            counts.last ? dateText(*counts.last) : "-",
            std::to_string(counts.draws),
            std::to_string(counts.eligible),
            std::to_string(counts.hits),
            expectedHitsText(counts.eligible),
            probabilityText(binomialTailAtLeast(counts.eligible, counts.hits))};
}

// A CSV field: as it is, or in quotes with its quotes doubled.
std::string csvField(const std::string& text) {
    // Text with no comma, quote, CR or LF stays as it is: "Evening" stays Evening, while a"b
    // becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

}  // namespace

std::string historyReport(const DrawTally& tally) {
    std::vector<std::string> names;
    // names[i] lines up with tally index i, which hits use through hit.drawTime.
    for (const std::string& name : tally.drawTimes()) names.push_back(shownName(name));

    Table counts("lllrrrrr");
    counts.add({"Draw time", "First", "Last", "Draws", "Eligible", "Hits", "Expected", "P(>= hits)"});
    for (std::size_t drawTime = 0; drawTime < names.size(); ++drawTime)
        counts.add(countsRow(names[drawTime], tally.counts(drawTime)));
    // The combined row always comes last.
    counts.add(countsRow("All", tally.allCounts()));

    const std::vector<HistoryHit> hits = tally.hits();
    // With no hits, one sentence takes the place of the hits table.
    if (hits.empty()) return counts.text() + "\nNo draw equals its date.\n";
    Table hitLines("lll");
    hitLines.add({"Date", "Draw time", "Draw"});
    for (const HistoryHit& hit : hits)
        hitLines.add({dateText(hit.date), names[hit.drawTime], drawText(hit.draw)});
    return counts.text() + "\n" + hitLines.text();
}

std::string historyHitsCsv(const DrawTally& tally) {
    std::string text = "date,draw time,draw\n";
    for (const HistoryHit& hit : tally.hits())
        text += dateText(hit.date) + "," + csvField(tally.drawTimes()[hit.drawTime]) + "," +
                drawText(hit.draw) + "\n";
    return text;
}

}  // namespace kelvodrum
