#pragma once

// The plain C loop CHECK's reader is measured against, in process and as a
// program of its own: reads a file in blocks with read() and parses the pairs
// of integers in it, any byte that is not a digit ending a number.

#include <unistd.h>

#include <cstdint>
#include <vector>

namespace kelvodrum::bench {

// What the loop counts: the pairs, and those whose two numbers are equal.
struct PairCounts {
    std::int64_t pairs = 0;
    std::int64_t equal = 0;
};

// Reads the open file `fd` to its end in blocks of `block`'s size.
inline PairCounts countPairs(int fd, std::vector<unsigned char>& block) {
    PairCounts counts;
    std::uint32_t number = 0;
    std::uint32_t first = 0;
    bool inNumber = false;
    bool haveFirst = false;
    for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;) {
        for (ssize_t i = 0; i < got; ++i) {
            const unsigned digit = block[static_cast<std::size_t>(i)] - '0';
            if (digit <= 9) {
                number = number * 10 + digit;
                inNumber = true;
            } else if (inNumber) {
                if (haveFirst) {
                    ++counts.pairs;
                    counts.equal += first == number;
                } else {
                    first = number;
                }
                haveFirst = !haveFirst;
                number = 0;
                inNumber = false;
            }
        }
    }
    return counts;
}

}  // namespace kelvodrum::bench
