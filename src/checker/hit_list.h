#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "checker/entry_sink.h"

namespace kelvodrum {

// One hit: the entry's index and its number, which is both its date number and
// its pick-3 number.
struct Hit {
    std::int32_t index;
    std::int32_t number;
};

// The hits among the entries read, in file order: what the report lists. Only
// hits take memory, 8 bytes each, in blocks that are never moved or copied, so
// a file of ordinary draws (about one hit in a thousand entries) needs little
// however long it is.
class HitList final : public EntrySink {
public:
    static constexpr std::size_t blockHits = 8192;

    bool take(std::int32_t index, Entry entry) override {
        if (entry.date != entry.pick3) return true;
        return append(Hit{index, entry.date});
    }

    std::size_t size() const { return size_; }
    const Hit& operator[](std::size_t position) const {
        return blocks_[position / blockHits][position % blockHits];
    }

    // Discards every hit and gives the memory back.
    void clear();
    // The memory held for hits and for the block table, in bytes.
    std::size_t bytesReserved() const;

private:
    // Adds a hit at the end; false, leaving the list as it was, when memory runs out.
    bool append(Hit hit);

    std::vector<std::unique_ptr<Hit[]>> blocks_;
    std::size_t size_ = 0;
};

}  // namespace kelvodrum
