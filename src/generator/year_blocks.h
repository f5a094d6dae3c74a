#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "generator/random_source.h"

namespace kelvodrum {

// Blocks of whole years of output lines for the command line's writer, drawn
// from a copy of a random source: the first on the caller's thread, and from
// the second on, where asked, on a thread of its own that draws the next
// block while the caller writes the one before. Drawing ahead changes no
// byte: the blocks follow one another as the years of one source would.
class YearBlocks {
public:
    // Blocks of `blockYears` years each, drawn from the source as it is now;
    // the source itself is left alone.
    YearBlocks(const RandomSource& random, std::size_t blockYears, bool drawAhead);
    ~YearBlocks();
    YearBlocks(const YearBlocks&) = delete;
    YearBlocks& operator=(const YearBlocks&) = delete;

    // The next block: its blockYears years follow the block given before,
    // which is not used again. Throws std::bad_alloc when there is no memory
    // for a first block.
    const char* next();

    // Whether drawing ahead can help here: the process may run on more than
    // one processor.
    static bool worthDrawingAhead();

private:
    void draw(char* block);
    // Starts the drawing thread with a second block; false when there is no
    // memory or no thread for it, and the caller's thread draws on.
    bool startDrawing();
    void drawAhead();
    static void* runDrawing(void* blocks);

    RandomSource random_;
    const std::size_t blockYears_;
    bool drawAhead_;
    std::size_t given_ = 0;
    std::unique_ptr<char[]> blocks_[2];

    // Between the caller and the drawing thread: whether each block holds
    // years still to be written (drawn and waiting to be given, or given and
    // being written), and whether the drawing thread is to stop.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool drawn_[2] = {false, false};
    bool stopping_ = false;
    bool drawing_ = false;
    pthread_t thread_{};
};

}  // namespace kelvodrum
