#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checker/draw_fields.h"

namespace kelvodrum {

// The years a history's dates may fall in: from before the first state
// lottery's daily game to far beyond any draw published yet. A date outside
// them is a mistake in the file (a year 0202, a two-digit year read as the
// first century), and they bound the memory the tally takes.
inline constexpr int firstHistoryYear = 1900;
inline constexpr int lastHistoryYear = 2199;
// The most draw times one run may hold (New York has two, Texas four).
inline constexpr std::size_t drawTimeLimit = 32;

inline bool withinHistoryYears(const DrawDate& date) {
    return date.year >= firstHistoryYear && date.year <= lastHistoryYear;
}

// Only January 1 to September 30 have a three-digit date that a draw can
// equal; December 31 is 1231.
inline bool canBeHit(const DrawDate& date) { return date.month <= 9; }

// Where a draw was read: the file, by its place among those named (0 for the
// first), and the line.
struct DrawPlace {
    std::uint32_t file = 0;
    std::uint64_t line = 0;
};

// The counts of one draw time, or of all of them together.
struct DrawCounts {
    // The first and last day with a draw; nothing without a draw.
    std::optional<DrawDate> first;
    std::optional<DrawDate> last;
    std::int64_t draws = 0;
    // Draws on days that can be hits (canBeHit).
    std::int64_t eligible = 0;
    std::int64_t hits = 0;
};

// A draw equal to its date.
struct HistoryHit {
    DrawDate date;
    std::size_t drawTime = 0;
    int draw = 0;
};

// The draws of a history by draw time and day, each once: the same draw
// given again (a file named twice, two exports that overlap) is counted as a
// repeat, a different number for the same draw time and day is a conflict.
// Each draw time keeps a table of the days of the years it has draws in,
// made a year at a time when the first draw of that year comes (372 days of
// 18 bytes, about 6.7 KB), so the memory is bounded by the years and the draw
// times, never by the lines read: at most 32 draw times over the 300 years.
class DrawTally {
public:
    enum class Outcome { counted, repeated, conflicting };

    DrawTally();
    ~DrawTally();
    DrawTally(const DrawTally&) = delete;
    DrawTally& operator=(const DrawTally&) = delete;

    // The index of the draw time with that name, added if it is new, in the
    // order of first appearance; nothing once drawTimeLimit are held.
    std::optional<std::size_t> drawTime(std::string_view name);
    const std::vector<std::string>& drawTimes() const { return names_; }

    // Takes a draw of that draw time on that day (within the history's
    // years), read at that place.
    Outcome add(std::size_t drawTime, const DrawDate& date, int draw, const DrawPlace& place);
    // The draw kept for that draw time and day, and where it was read; for
    // the message of a conflict.
    std::pair<int, DrawPlace> kept(std::size_t drawTime, const DrawDate& date) const;

    // How many draws were given again.
    std::int64_t repeated() const { return repeated_; }
    DrawCounts counts(std::size_t drawTime) const;
    DrawCounts allCounts() const;
    // Every hit, by day and, on a day, by draw time.
    std::vector<HistoryHit> hits() const;

private:
    static constexpr std::size_t daySlots = 12 * 31;
    // The draws of a year apart from where they were read, so that the
    // draws a repeat is compared with take 744 bytes a year.
    struct YearSlots {
        // The draw + 1; 0 for no draw.
        std::array<std::uint16_t, daySlots> drawAfter{};
        std::array<DrawPlace, daySlots> places{};
    };

    // The year's slots of the draw time; nullptr before its first draw.
    const YearSlots* yearOf(std::size_t drawTime, int yearIndex) const;

    std::vector<std::string> names_;
    // The years of every draw time in one table, those of draw time t from
    // t x 300 on.
    std::vector<std::unique_ptr<YearSlots>> years_;
    std::int64_t repeated_ = 0;
};

}  // namespace kelvodrum
