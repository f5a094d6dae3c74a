/*
 * Keeps the entry blocks as anonymous private mappings of 262144 * 8 bytes, 2 MB each. Each is
 * owned through BlockRelease, which unmaps it when the list drops it.
 */
#include "checker/entry_list.h"

#include <sys/mman.h>

#include <new>

namespace kelvodrum {

namespace {
constexpr std::size_t blockBytes = EntryList::blockEntries * sizeof(Entry);
}

void EntryList::BlockRelease::operator()(Entry* block) const { ::munmap(block, blockBytes); }

bool EntryList::addBlock() {
    try {
        void* memory =
            ::mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) return false;
        // Owned before push_back, so if the table cannot grow and throws bad_alloc, the block is
        // unmapped and not lost.
        std::unique_ptr<Entry[], BlockRelease> block(static_cast<Entry*>(memory));
        // Only a hint: without huge pages the block works all the same.
        ::madvise(memory, blockBytes, MADV_HUGEPAGE);
        blocks_.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void EntryList::clear() {
    blocks_.clear();
    // Without this the block table would keep its capacity after clear.
    blocks_.shrink_to_fit();
    count_ = 0;
}

std::size_t EntryList::bytesReserved() const {
    // With 3 blocks and a table capacity of 4, this is 6 MB plus 4 table entries.
    return blocks_.size() * blockEntries * sizeof(Entry) + blocks_.capacity() * sizeof(blocks_[0]);
}

}  // namespace kelvodrum
