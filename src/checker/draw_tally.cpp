/*
 * Files each draw of a history under its draw time and day, so that repeats and conflicts show and
 * the hits can be counted. years_ is one flat table of year slots: each draw time owns yearCount
 * consecutive entries, reached as drawTime * yearCount + yearIndex. drawTime() appends a draw
 * time's null entries, and add() allocates a YearSlots on the first draw of that year. counts(),
 * allCounts() and hits() only read those slots, skipping null years and slots still 0.
 */
#include "checker/draw_tally.h"

#include <algorithm>

namespace kelvodrum {

namespace {

// 300 years, 1900 to 2199: the number of entries each draw time owns in years_.
constexpr std::size_t yearCount = lastHistoryYear - firstHistoryYear + 1;

int yearIndexOf(const DrawDate& date) { return date.year - firstHistoryYear; }

// Days in calendar order, 31 places a month whatever its length.
std::size_t dayIndexOf(const DrawDate& date) {
    // September 11 gives 8 * 31 + 10 = 258, and December 31 gives 11 * 31 + 30 = 371, the last of
    // daySlots. Slots such as February 30 exist but are never filled by an existing date.
    return static_cast<std::size_t>((date.month - 1) * 31 + date.day - 1);
}

DrawDate dateOf(int yearIndex, std::size_t day) {
    // The inverse of yearIndexOf and dayIndexOf: slot 258 gives month 258 / 31 + 1 = 9 and day 258
    // % 31 + 1 = 11.
    return {firstHistoryYear + yearIndex, static_cast<int>(day / 31) + 1, static_cast<int>(day % 31) + 1};
}

void include(DrawCounts& counts, const DrawDate& date) {
    // Widens the range to take the date; an empty first or last simply takes it.
    if (!counts.first || date < *counts.first) counts.first = date;
    if (!counts.last || date > *counts.last) counts.last = date;
}

}  // namespace

DrawTally::DrawTally() = default;
DrawTally::~DrawTally() = default;

std::optional<std::size_t> DrawTally::drawTime(std::string_view name) {
    const auto known = std::find(names_.begin(), names_.end(), name);
    if (known != names_.end()) return static_cast<std::size_t>(known - names_.begin());
    // At the limit nothing is added, and years_ stays as it was.
    if (names_.size() == drawTimeLimit) return std::nullopt;
    names_.emplace_back(name);
    // The new draw time's yearCount entries start null and are filled by add.
    years_.resize(years_.size() + yearCount);
    return names_.size() - 1;
}

DrawTally::Outcome DrawTally::add(std::size_t drawTime, const DrawDate& date, int draw,
                                  const DrawPlace& place) {
    // The caller keeps the preconditions: drawTime comes from drawTime(), and the date lies within
    // the history years, or the index leaves the table.
    std::unique_ptr<YearSlots>& year =
        years_[drawTime * yearCount + static_cast<std::size_t>(yearIndexOf(date))];
    if (!year) year = std::make_unique<YearSlots>();
    const std::size_t day = dayIndexOf(date);
    std::uint16_t& drawAfter = year->drawAfter[day];
    // Draws 0 to 999 are stored as 1 to 1000, which leaves 0 to mark an empty day.
    const auto given = static_cast<std::uint16_t>(draw + 1);
    // A repeat keeps the place of the first reading, so a conflict message points there.
    if (drawAfter == given) {
        ++repeated_;
        return Outcome::repeated;
    }
    // A different draw for the same day keeps the first one untouched.
    if (drawAfter != 0) return Outcome::conflicting;
    drawAfter = given;
    year->places[day] = place;
    return Outcome::counted;
}

std::pair<int, DrawPlace> DrawTally::kept(std::size_t drawTime, const DrawDate& date) const {
    const YearSlots* year = yearOf(drawTime, yearIndexOf(date));
    const std::size_t day = dayIndexOf(date);
    // -1 and an empty place when that day has no draw.
    if (year == nullptr || year->drawAfter[day] == 0) return {-1, DrawPlace{}};
    return {year->drawAfter[day] - 1, year->places[day]};
}

const DrawTally::YearSlots* DrawTally::yearOf(std::size_t drawTime, int yearIndex) const {
    return years_[drawTime * yearCount + static_cast<std::size_t>(yearIndex)].get();
}

DrawCounts DrawTally::counts(std::size_t drawTime) const {
    DrawCounts counts;
    for (int yearIndex = 0; yearIndex < static_cast<int>(yearCount); ++yearIndex) {
        const YearSlots* year = yearOf(drawTime, yearIndex);
        if (year == nullptr) continue;
        for (std::size_t day = 0; day < daySlots; ++day) {
            if (year->drawAfter[day] == 0) continue;
            const DrawDate date = dateOf(yearIndex, day);
            include(counts, date);
            ++counts.draws;
            // Days from October on count as draws but never as eligible.
            if (!canBeHit(date)) continue;
            ++counts.eligible;
            // A stored 912 on September 11 is 911 + 1, so the draw 911 equals monthDayNumber 911
            // and counts as a hit.
            if (year->drawAfter[day] - 1 == monthDayNumber(date)) ++counts.hits;
        }
    }
    return counts;
}

DrawCounts DrawTally::allCounts() const {
    DrawCounts all;
    for (std::size_t drawTime = 0; drawTime < names_.size(); ++drawTime) {
        const DrawCounts one = counts(drawTime);
        if (one.first) include(all, *one.first);
        if (one.last) include(all, *one.last);
        all.draws += one.draws;
        all.eligible += one.eligible;
        all.hits += one.hits;
    }
    return all;
}

std::vector<HistoryHit> DrawTally::hits() const {
    std::vector<HistoryHit> hits;
    // 9 * 31 = 279 slots, January to September: the only months canBeHit allows.
    constexpr std::size_t eligibleDays = 9 * 31;
    for (int yearIndex = 0; yearIndex < static_cast<int>(yearCount); ++yearIndex) {
        for (std::size_t day = 0; day < eligibleDays; ++day) {
            const DrawDate date = dateOf(yearIndex, day);
            for (std::size_t drawTime = 0; drawTime < names_.size(); ++drawTime) {
                const YearSlots* year = yearOf(drawTime, yearIndex);
                // An empty slot gives 0 - 1 = -1, which never equals a month-day number, since
                // that is at least 101.
                if (year != nullptr && year->drawAfter[day] - 1 == monthDayNumber(date))
                    hits.push_back(HistoryHit{date, drawTime, monthDayNumber(date)});
            }
        }
    }
    return hits;
}

}  // namespace kelvodrum
