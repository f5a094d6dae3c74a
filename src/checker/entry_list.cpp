#include "checker/entry_list.h"

#include <limits>
#include <new>

namespace kelvodrum {

bool entryCountCanGrow(std::int32_t count) { return count < std::numeric_limits<std::int32_t>::max(); }

bool EntryList::grow() {
    if (!entryCountCanGrow(count_)) return false;
    if (static_cast<std::size_t>(count_) == blocks_.size() * blockEntries) {
        try {
            auto block = std::make_unique<Entry[]>(blockEntries);
            blocks_.push_back(std::move(block));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    ++count_;
    last() = Entry{};
    return true;
}

void EntryList::clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    count_ = 0;
}

std::size_t EntryList::bytesReserved() const {
    return blocks_.size() * blockEntries * sizeof(Entry) + blocks_.capacity() * sizeof(blocks_[0]);
}

}  // namespace kelvodrum
