#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "checker/byte_classes.h"
#include "checker/entry.h"

namespace kelvodrum {

// A regular line is three or four digits, two blanks, three digits, CR and LF:
// every line GENERATE writes ("911  911" CR LF, "1231  007" CR LF). Read from a
// place where an entry begins, the exact reader makes one entry of it, the
// label's digits and the draw's digits as written (leading zeros count for
// nothing), and stops where the next line begins. So a run of such lines can
// be counted in bulk, looking only for the hits among them, and the exact
// reader goes on after the run as if it had read every line itself.
inline constexpr std::size_t shortestRegularLine = 10;
inline constexpr std::size_t longestRegularLine = 11;

// Where a run of regular lines must stop even while the lines go on.
struct RunBounds {
    // At most this many lines.
    std::int32_t maxLines = std::numeric_limits<std::int32_t>::max();
    // No line that begins at or after this offset.
    std::size_t lineStartLimit = std::numeric_limits<std::size_t>::max();
};

// What a scan found: the run's whole lines, and how many hits it wrote.
struct LineRun {
    std::size_t bytes = 0;
    std::int32_t lines = 0;
    std::size_t hits = 0;
};

// Whether `bytes` begins with a whole regular line.
bool startsWithRegularLine(std::span<const std::uint8_t> bytes);

// The run of regular lines at the start of `bytes`, up to the first line that
// is not regular or not whole, within the bounds. Each hit among them goes to
// `hitRoom` in order, numbered from firstIndex for the first line; the run
// ends before a hit that finds no room. `classify` sorts the bytes (any of
// availableClassifiers() gives the same run).
LineRun scanRegularLines(std::span<const std::uint8_t> bytes, const RunBounds& bounds,
                         std::int32_t firstIndex, std::span<Hit> hitRoom,
                         ByteClassifier classify = fastestClassifier());

}  // namespace kelvodrum
