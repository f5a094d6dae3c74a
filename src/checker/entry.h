#pragma once

#include <cstdint>

namespace kelvodrum {

// One pair of consecutive fields of an output file.
struct Entry {
    std::int32_t date;
    std::int32_t pick3;
};

// One hit: an entry whose two numbers are equal, by its index (1 for the
// first entry) and that number.
struct Hit {
    std::int32_t index;
    std::int32_t number;
};

inline bool operator==(const Hit& a, const Hit& b) { return a.index == b.index && a.number == b.number; }

}  // namespace kelvodrum
