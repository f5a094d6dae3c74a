#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "checker/byte_classes.h"
#include "checker/entry.h"
#include "checker/parallel_ranges.h"
#include "services/extended_real.h"

namespace kelvodrum {

class ErrorTrap;
class InputChannel;
class RunPass;

// The channel CHECK reads the file to check on.
inline constexpr int fileToCheckChannel = 5;
// The most characters one field collects.
inline constexpr int fieldCharacterLimit = 255;

// Where the output file reader hands the entries, in file order.
class EntrySink {
public:
    virtual ~EntrySink() = default;
    // Takes entry number `index` (1 for the first), read field by field.
    // Gives false, keeping nothing of it, when there is no memory for what it
    // would keep.
    virtual bool take(std::int32_t index, Entry entry) = 0;
    // Takes the entries after those taken so far up to number `lastIndex`,
    // all of them regular lines (see regular_lines.h), of which `hits` lists
    // those whose two numbers are equal, in file order; the others are not
    // handed over one by one. Gives how many of the hits it kept: all, or
    // fewer when there was no memory for the next.
    virtual std::size_t takeRegularLines(std::int32_t lastIndex, std::span<const Hit> hits) = 0;
};

// How the reader may go about a file; every plan gives the same entries,
// hits and errors.
struct ReadingPlan {
    // Runs of regular lines counted in bulk, only their hits handed over.
    bool regularLines = true;
    // How their bytes are sorted: any of availableClassifiers() gives the same.
    ByteClassifier classify = fastestClassifier();
    // Worker threads and ranges for the regular lines of a large disk file;
    // one thread reads the file from its channel alone.
    RangePlan ranges;
    // The count of entries may not pass this: the entry that would is error
    // 7, out of memory. The count is a signed 32-bit number and must not wrap.
    std::int32_t entryLimit = std::numeric_limits<std::int32_t>::max();

    // Every entry read field by field on the calling thread.
    static ReadingPlan exact();
    // The regular lines in bulk, on as many threads as this process may run
    // on (at most 8: more add nothing once the file's bytes come from memory
    // at the speed of a copy).
    static ReadingPlan forThisMachine();
};

// The end-of-file test: true when no byte is left or the next byte is a
// Ctrl+Z (0x1A). Consumes nothing.
bool atEnd(InputChannel& channel, ErrorTrap& trap);

// Reads the next numeric field and the delimiter after it, and gives the
// field's value. Raises 62 (input past end of file) when the field would begin
// where no byte is left or at a Ctrl+Z; the value is then 0.
ExtendedReal readNumberField(InputChannel& channel, ErrorTrap& trap);

// Opens fileToCheck on channel 5, reads its fields two at a time into entries
// until the end-of-file test is true, and closes the channel. Each entry goes
// to the sink with its index, runs of regular lines in bulk where the plan
// says so; gives the number of entries. The count stops at the plan's limit
// with error 7, out of memory, and so does a sink that has no memory left.
// The trap is tested after the open, after each end-of-file test that is
// false, after the count grows, after both fields of an entry and after the
// close; once a test finds an error the pass is abandoned and the reader
// returns, the channel left open for the front end to close. A regular line
// raises nothing, so a run of them needs no test. A large disk file is read
// in ranges on worker threads as the plan allows, for as long as its lines
// are regular, and on from there on this thread; every worker has finished
// before the reader returns, whatever ended the reading.
std::int32_t readOutputFile(RunPass& pass, std::string_view fileToCheck, EntrySink& sink,
                            const ReadingPlan& plan = ReadingPlan());

}  // namespace kelvodrum
