#pragma once

#include <cstdint>
#include <limits>

namespace kelvodrum {

// One pair of consecutive fields of an output file.
struct Entry {
    std::int32_t date;
    std::int32_t pick3;
};

// Whether a count of that many entries may take one more: the count is a
// signed 32-bit number and must not wrap.
inline bool entryCountCanGrow(std::int32_t count) { return count < std::numeric_limits<std::int32_t>::max(); }

// Where the output file reader hands each entry, in file order.
class EntrySink {
public:
    virtual ~EntrySink() = default;
    // Takes entry number `index` (1 for the first). Gives false, keeping
    // nothing of it, when there is no memory for what it would keep.
    virtual bool take(std::int32_t index, Entry entry) = 0;
};

}  // namespace kelvodrum
