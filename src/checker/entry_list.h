#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace kelvodrum {

// One pair of consecutive fields of an output file.
struct Entry {
    std::int32_t date;
    std::int32_t pick3;
};

// Whether a list of that many entries may take one more: the count is a
// signed 32-bit number and must not wrap.
inline bool entryCountCanGrow(std::int32_t count) { return count < std::numeric_limits<std::int32_t>::max(); }

// The entries read from an output file, indexed 1 to count(). They live in
// blocks of 2 MB mapped straight from the system, so growing never copies what
// is there, the memory stays close to 8 bytes per entry however long the file
// is, and a long list can sit on huge pages instead of taking a page fault
// every 512 entries.
class EntryList {
public:
    static constexpr std::size_t blockEntries = 262144;

    std::int32_t count() const { return count_; }

    // Appends the entry (0, 0). Returns false, leaving the list as it was,
    // when memory runs out or the count cannot grow.
    bool grow() {
        if (!entryCountCanGrow(count_)) return false;
        if (static_cast<std::size_t>(count_) == blocks_.size() * blockEntries && !addBlock()) return false;
        ++count_;
        last() = Entry{};
        return true;
    }
    Entry& operator[](std::int32_t index) { return at(index); }
    const Entry& operator[](std::int32_t index) const { return const_cast<EntryList*>(this)->at(index); }
    Entry& last() { return at(count_); }

    // Discards every entry and gives the memory back.
    void clear();
    // The memory held for entries and for the block table, in bytes.
    std::size_t bytesReserved() const;

private:
    // Maps one more block; false when memory runs out.
    bool addBlock();
    Entry& at(std::int32_t index) {
        const auto offset = static_cast<std::size_t>(index - 1);
        return blocks_[offset / blockEntries][offset % blockEntries];
    }

    struct BlockRelease {
        void operator()(Entry* block) const;
    };
    std::vector<std::unique_ptr<Entry[], BlockRelease>> blocks_;
    std::int32_t count_ = 0;
};

}  // namespace kelvodrum
