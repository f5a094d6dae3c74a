#include "generator/year_blocks.h"

#include <sched.h>
#include <signal.h>

#include <new>

#include "generator/output_file.h"

namespace kelvodrum {

namespace {

// The drawing thread keeps only the loop's locals on its stack.
constexpr std::size_t drawingStackBytes = std::size_t{64} << 10;

}  // namespace

YearBlocks::YearBlocks(const RandomSource& random, std::size_t blockYears, bool drawAhead)
    : random_(random), blockYears_(blockYears), drawAhead_(drawAhead) {}

YearBlocks::~YearBlocks() {
    if (!drawing_) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    pthread_join(thread_, nullptr);
}

bool YearBlocks::worthDrawingAhead() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 1;
}

void YearBlocks::draw(char* block) {
    for (std::size_t year = 0; year < blockYears_; ++year)
        formatOutputYear(block + year * yearBytes, random_);
}

const char* YearBlocks::next() {
    const std::size_t which = given_++ % 2;
    if (given_ == 1) {
        blocks_[0] = std::make_unique_for_overwrite<char[]>(blockYears_ * yearBytes);
        draw(blocks_[0].get());
        return blocks_[0].get();
    }
    if (!drawing_ && !(drawAhead_ && startDrawing())) {
        // One block, drawn again for each next one.
        drawAhead_ = false;
        draw(blocks_[0].get());
        return blocks_[0].get();
    }
    std::unique_lock lock(mutex_);
    // The block given before goes back to be drawn again.
    drawn_[1 - which] = false;
    changed_.notify_all();
    changed_.wait(lock, [&] { return drawn_[which]; });
    return blocks_[which].get();
}

bool YearBlocks::startDrawing() {
    blocks_[1].reset(new (std::nothrow) char[blockYears_ * yearBytes]);
    if (!blocks_[1]) return false;
    // The first block is being written: the thread draws the second first.
    drawn_[0] = true;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, drawingStackBytes);
    // Every signal blocked in the thread, so that signals reach the caller's.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    drawing_ = pthread_create(&thread_, &attributes, &runDrawing, this) == 0;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    pthread_attr_destroy(&attributes);
    return drawing_;
}

void* YearBlocks::runDrawing(void* blocks) {
    static_cast<YearBlocks*>(blocks)->drawAhead();
    return nullptr;
}

void YearBlocks::drawAhead() {
    for (std::size_t which = 1;; which = 1 - which) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !drawn_[which]; });
            if (stopping_) return;
        }
        draw(blocks_[which].get());
        {
            const std::lock_guard lock(mutex_);
            drawn_[which] = true;
        }
        changed_.notify_all();
    }
}

}  // namespace kelvodrum
