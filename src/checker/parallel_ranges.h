#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "checker/byte_classes.h"
#include "checker/entry.h"

namespace kelvodrum {

class InputChannel;

// How the regular lines of a large disk file are read on several threads.
struct RangePlan {
    // Worker threads that read ranges at once.
    unsigned threads = 1;
    // The bytes of one range, read with one pread() where the file allows.
    std::size_t rangeBytes = std::size_t{1} << 20;
};

// Takes the regular lines of one range, in file order: the index of the
// range's last entry, the hits among them with their indexes, and the file
// offset where the next line begins. False stops the reading.
using RangeTaker = std::function<bool(std::int32_t lastIndex, std::span<const Hit> hits, std::uint64_t end)>;

// The bytes the ranges cover, and the entries they may hand over.
struct RangeSpan {
    // Where an entry begins, and the end of the file as it was opened.
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    // The index of the entry at `from`, and how many lines may be handed
    // over at the most.
    std::int32_t firstIndex = 1;
    std::int32_t maxLines = 0;
};

// Reads the disk file behind `channel` over the span in ranges on worker
// threads, each range taken from its first line start on, and hands the
// regular lines of each range to `take` in file order, numbered from the
// span's first index, their bytes sorted by `classify`, for as long as every
// range before is regular to its end and no more than the span's lines are
// handed over. Gives the offset where the regular lines stop: where the exact
// reader goes on. The channel's own position and buffer are left alone.
// Worker threads block every signal, so that signals reach the thread that
// called.
std::uint64_t readRegularRanges(InputChannel& channel, const RangeSpan& span, const RangePlan& plan,
                                ByteClassifier classify, const RangeTaker& take);

}  // namespace kelvodrum
