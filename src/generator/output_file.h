#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "services/error_trap.h"

namespace kelvodrum {

class FileChannels;
class OutputChannel;
class RandomSource;

// The output file GENERATE writes: one line per day of a 365-day year, the day
// label, two blanks, three drawn digits and CR LF, the year repeated in whole
// cycles.

namespace dayTable {

// The days of a year without February 29.
inline constexpr int dayCount = 365;

// The label of day 1 ("101") to day 365 ("1231"): month * 100 + day of month,
// without leading zeros.
std::string_view label(int day);

}  // namespace dayTable

// The channel GENERATE writes its output file on.
inline constexpr int generatedFileChannel = 1;

// The bytes of one year of output lines: 273 lines of 10 bytes (January to
// September) and 92 of 11.
inline constexpr std::size_t yearBytes = 3742;

// The digits drawn for a year of output lines, three a line.
inline constexpr std::size_t yearDigitCount = 3 * dayTable::dayCount;

// A year of output lines with their digits still to be drawn: the bytes, with
// '0' where a digit goes, and where each of the year's digits goes, in the
// order they are drawn.
struct YearTemplate {
    std::array<char, yearBytes> bytes{};
    std::array<std::uint16_t, yearDigitCount> digitAt{};
};
const YearTemplate& yearTemplate();

// One output line on the output channel, looked up once by the caller: the
// day label, two blanks, three drawn digits and the line end, each piece one
// write, so that every piece is in the file the moment it is written. A
// failing write raises its error and the rest of the line is still attempted.
void writeOutputLine(FileChannels& channels, OutputChannel& channel, RandomSource& random,
                     std::string_view dayLabel);

// The bytes of one whole year of output lines, drawn from the source as the
// line writer draws them, into `out`, which has room for yearBytes. Gives the
// end of what was written.
char* formatOutputYear(char* out, RandomSource& random);

// The line count of a GENERATE run is a signed 32-bit number. Another year is
// written only while its lines still fit in that count; a run long enough to
// reach the limit ends there as if a key had been pressed.
constexpr bool anotherYearFits(std::int32_t lineCount) {
    return lineCount <= std::numeric_limits<std::int32_t>::max() - dayTable::dayCount;
}

// What a front end of GENERATE (the screen run, the command) is told while its
// output file is written.
class GenerateStatus {
public:
    virtual ~GenerateStatus() = default;
    // After each whole year, with the lines written so far: whether another
    // year follows.
    virtual bool anotherYear(std::int32_t lineCount) = 0;
    // The years are written; the file is closed next.
    virtual void yearsWritten() {}
};

// How the lines reach the file. On the screens each piece of a line is a
// write of its own, so that an abrupt end loses nothing written; the command
// line writes whole years in blocks of about half a megabyte, as fast as the system
// takes them, and writes out what it holds before it ends.
enum class LineWrites { eachPiece, wholeYearsInBlocks };

// What GENERATE wrote: the lines, and the error that ended the writing
// early, if one did.
struct GenerateResult {
    std::int32_t lineCount = 0;
    RunError error;
};

// GENERATE's work on its output file, the same for every front end, in one
// pass over the channels: opens the named file on the output channel
// (created, or emptied if it exists), writes whole years until the status
// stops them, and closes it. The trap is tested after the open, after each
// line (each block, when written in blocks) and after the close; an error
// ends the pass there and comes back in the result, with the channel as it
// was, for the front end to close. The file keeps what was written.
GenerateResult generateOutputFile(FileChannels& channels, std::string_view name, RandomSource& random,
                                  GenerateStatus& status, LineWrites writes);

}  // namespace kelvodrum
