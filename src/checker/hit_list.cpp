/*
 * Keeps hits in fixed blocks of blockHits each, adding a block only when every slot is full, so
 * hits already stored never move.
 */
#include "checker/hit_list.h"

#include <new>

namespace kelvodrum {

bool HitList::append(Hit hit) {
    if (size_ == blocks_.size() * blockHits) {
        try {
            blocks_.push_back(std::make_unique_for_overwrite<Hit[]>(blockHits));
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // For example, size_ 8193 lands in block 1 at slot 1.
    blocks_[size_ / blockHits][size_ % blockHits] = hit;
    ++size_;
    return true;
}

void HitList::clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
}

std::size_t HitList::bytesReserved() const {
    return blocks_.size() * blockHits * sizeof(Hit) + blocks_.capacity() * sizeof(blocks_[0]);
}

}  // namespace kelvodrum
