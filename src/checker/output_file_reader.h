#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "services/extended_real.h"

namespace kelvodrum {

class ErrorTrap;
class InputChannel;
class RunPass;

// The channel CHECK reads the file to check on.
inline constexpr int fileToCheckChannel = 5;
// The most characters one field collects.
inline constexpr int fieldCharacterLimit = 255;

// One pair of consecutive fields of an output file.
struct Entry {
    std::int32_t date;
    std::int32_t pick3;
};

// Where the output file reader hands each entry, in file order.
class EntrySink {
public:
    virtual ~EntrySink() = default;
    // Takes entry number `index` (1 for the first). Gives false, keeping
    // nothing of it, when there is no memory for what it would keep.
    virtual bool take(std::int32_t index, Entry entry) = 0;
};

// Whether a count of that many entries may take one more: the count is a
// signed 32-bit number and must not wrap.
inline bool entryCountCanGrow(std::int32_t count) { return count < std::numeric_limits<std::int32_t>::max(); }

// The end-of-file test: true when no byte is left or the next byte is a
// Ctrl+Z (0x1A). Consumes nothing.
bool atEnd(InputChannel& channel, ErrorTrap& trap);

// Reads the next numeric field and the delimiter after it, and gives the
// field's value. Raises 62 (input past end of file) when the field would begin
// where no byte is left or at a Ctrl+Z; the value is then 0.
ExtendedReal readNumberField(InputChannel& channel, ErrorTrap& trap);

// Opens fileToCheck on channel 5, reads its fields two at a time into entries
// until the end-of-file test is true, and closes the channel. Each entry goes
// to the sink with its index; gives the number of entries. The count stops at
// 2147483647 with error 7, out of memory, and so does a sink that has no
// memory left. The trap is tested after the open, after each end-of-file test
// that is false, after the count grows, after both fields of an entry and
// after the close; once a test has run the handler the pass is abandoned and
// the reader returns.
std::int32_t readOutputFile(RunPass& pass, std::string_view fileToCheck, EntrySink& sink);

}  // namespace kelvodrum
