#include "checker/parallel_ranges.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "checker/regular_lines.h"
#include "services/file_channels.h"

namespace kelvodrum {

namespace {

// A worker needs little stack: the scan keeps about a kilobyte.
constexpr std::size_t workerStackBytes = std::size_t{256} << 10;

// A range is read in pieces of this many bytes: a copy from the page cache
// this size stays in the processor's cache for the scan that follows.
constexpr std::size_t readPieceBytes = std::size_t{128} << 10;

// What a worker found in one range.
struct RangeResult {
    // The offset of the range's first line start; none when no line ends
    // where a regular line before it would.
    std::optional<std::uint64_t> start;
    // Where the regular lines from the start stop.
    std::uint64_t end = 0;
    std::int32_t lines = 0;
    // Numbered from 1 for the range's first line, in the slot's hit room.
    std::size_t hits = 0;
    // The regular lines reach the next range's first line start.
    bool regular = false;
    bool done = false;
};

// Reads up to `size` bytes from `offset` on, as many reads as it takes: the
// bytes read, fewer at the end of the file or at a failed read (which the
// exact reader meets again and reports).
std::size_t readFully(InputChannel& channel, std::uint64_t offset, std::uint8_t* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const long delivered = channel.readAt(offset + got, buffer + got, size - got);
        if (delivered <= 0) break;
        got += static_cast<std::size_t>(delivered);
    }
    return got;
}

// Blocks every signal in the thread that makes it, so that the threads it
// starts meanwhile inherit the blocked set, and unblocks them as it goes.
class SignalsBlocked {
public:
    SignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &previous_);
    }
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

class RangeReading {
public:
    RangeReading(InputChannel& channel, const RangeSpan& span, const RangePlan& plan, ByteClassifier classify)
        : channel_(channel),
          classify_(classify),
          span_(span),
          plan_(plan),
          // With the plan's ranges of a MiB, the count fits a 32-bit size_t
          // for any file under 4 PiB.
          ranges_(static_cast<std::size_t>((span.to - span.from + plan.rangeBytes - 1) / plan.rangeBytes)),
          // Ranges read ahead of the one being handed over wait with their
          // hits, each in its slot.
          slots_(plan.threads + 1) {}

    ~RangeReading() { stopWorkers(); }
    RangeReading(const RangeReading&) = delete;
    RangeReading& operator=(const RangeReading&) = delete;

    // Makes each slot's room for the hits of a range, as many as its lines
    // can be (untouched memory costs nothing until a hit is written), and
    // starts up to the plan's threads as workers, each with a buffer of its
    // own: false when not one could start. The workers allocate nothing
    // themselves.
    bool startWorkers() {
        const unsigned threads = plan_.threads;
        for (Slot& slot : slots_) {
            slot.hits.reset(new (std::nothrow) Hit[hitRoomSize()]);
            if (!slot.hits) return false;
        }
        // Threads of the system's own, which allocate and free nothing on
        // the worker: a std::thread frees its start state there, and that
        // gives each worker a memory arena of its own for nothing.
        jobs_.reserve(threads);
        workers_.reserve(threads);
        for (unsigned i = 0; i < threads; ++i) {
            std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[pieceBytes()]);
            if (!buffer) break;
            jobs_.push_back(WorkerJob{this, std::move(buffer)});
        }
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0) return false;
        pthread_attr_setstacksize(&attributes, workerStackBytes);
        {
            const SignalsBlocked blocked;
            for (WorkerJob& job : jobs_) {
                pthread_t worker;
                if (pthread_create(&worker, &attributes, &runWorker, &job) != 0) break;
                workers_.push_back(worker);
            }
        }
        pthread_attr_destroy(&attributes);
        return !workers_.empty();
    }

    // Hands the ranges over in file order; gives where the regular lines stop.
    std::uint64_t handOver(const RangeTaker& take) {
        const std::int32_t firstIndex = span_.firstIndex;
        const std::int32_t maxLines = span_.maxLines;
        std::uint64_t position = span_.from;
        std::int32_t lines = 0;
        for (std::size_t range = 0; range < ranges_; ++range) {
            Slot& slot = slots_[range % slots_.size()];
            RangeResult result;
            {
                std::unique_lock lock(mutex_);
                rangeDone_.wait(lock, [&] { return slot.result.done; });
                result = slot.result;
            }
            // A range that does not start where the one before stopped, or that
            // would count past the limit, is left to the exact reader.
            const bool chained = result.start == position && result.lines <= maxLines - lines;
            const std::span<Hit> hits(slot.hits.get(), result.hits);
            if (chained) {
                for (Hit& hit : hits) hit.index += firstIndex + lines - 1;
                lines += result.lines;
                position = result.end;
            }
            const bool goesOn = chained && take(firstIndex + lines - 1, hits, position) && result.regular;
            {
                const std::lock_guard lock(mutex_);
                slot.result = RangeResult{};
                handedOver_ = range + 1;
            }
            // One more range may be read ahead now.
            slotFree_.notify_one();
            if (!goesOn) break;
        }
        return position;
    }

private:
    // The bytes of one read: a piece and the longest line that may cross its
    // end. A worker's buffer holds one.
    std::size_t pieceBytes() const { return std::min(plan_.rangeBytes, readPieceBytes) + longestRegularLine; }
    // As many hits as a range can have lines.
    std::size_t hitRoomSize() const {
        return (plan_.rangeBytes + longestRegularLine) / shortestRegularLine + 1;
    }
    std::uint64_t rangeStart(std::size_t range) const {
        return std::min<std::uint64_t>(span_.to, span_.from + range * plan_.rangeBytes);
    }

    void work(std::uint8_t* buffer) {
        for (;;) {
            std::size_t range = 0;
            {
                std::unique_lock lock(mutex_);
                slotFree_.wait(lock, [&] {
                    return stopping_ || next_ == ranges_ || next_ < handedOver_ + slots_.size();
                });
                if (stopping_ || next_ == ranges_) return;
                range = next_++;
            }
            Slot& slot = slots_[range % slots_.size()];
            RangeResult result = readRange(range, buffer, std::span(slot.hits.get(), hitRoomSize()));
            {
                const std::lock_guard lock(mutex_);
                result.done = true;
                slot.result = result;
            }
            rangeDone_.notify_one();
        }
    }

    // The first range starts where an entry begins; every other one at the
    // first line start from its first byte on: right after the line feed
    // among the bytes from the one before it on, within the reach of a line.
    // The range is read and scanned a piece at a time, each piece from the
    // start of the line the piece before cut, so that the bytes are still
    // in the processor's cache when they are scanned.
    RangeResult readRange(std::size_t range, std::uint8_t* buffer, std::span<Hit> hitRoom) {
        RangeResult result;
        const std::uint64_t start = rangeStart(range);
        const std::uint64_t limit = rangeStart(range + 1);
        std::uint64_t lineStart = start;
        if (range > 0) {
            const std::size_t got = readFully(channel_, start - 1, buffer, longestRegularLine + 1);
            const auto reach = std::span<const std::uint8_t>(buffer, got);
            const auto lineFeed = std::find(reach.begin(), reach.end(), '\n');
            if (lineFeed == reach.end()) return result;
            lineStart = start + static_cast<std::uint64_t>(lineFeed - reach.begin());
        }
        result.start = lineStart;
        result.end = lineStart;
        // A range so short that no line starts in it is regular and empty.
        while (result.end < limit) {
            const auto wanted = static_cast<std::size_t>(
                std::min<std::uint64_t>(pieceBytes(), limit - result.end + longestRegularLine));
            const std::size_t got = readFully(channel_, result.end, buffer, wanted);
            RunBounds bounds;
            bounds.lineStartLimit = static_cast<std::size_t>(limit - result.end);
            const LineRun run = scanRegularLines(std::span<const std::uint8_t>(buffer, got), bounds,
                                                 result.lines + 1, hitRoom.subspan(result.hits), classify_);
            result.lines += run.lines;
            result.hits += run.hits;
            result.end += run.bytes;
            // The run stops short of the piece's end only at a line that is
            // not regular; at the end of the file the piece is short.
            if (run.bytes + longestRegularLine <= got || got < wanted) break;
        }
        result.regular = result.end >= limit;
        return result;
    }

    void stopWorkers() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        slotFree_.notify_all();
        for (const pthread_t worker : workers_) pthread_join(worker, nullptr);
        workers_.clear();
    }

    InputChannel& channel_;
    ByteClassifier classify_;
    const RangeSpan span_;
    const RangePlan plan_;
    std::mutex mutex_;
    // The thread that hands the ranges over waits for a range to be done,
    // the workers for a range to read; each is woken only for its own.
    std::condition_variable rangeDone_;
    std::condition_variable slotFree_;
    std::size_t ranges_;
    // Where a range's result waits to be handed over.
    struct Slot {
        RangeResult result;
        std::unique_ptr<Hit[]> hits;
    };
    std::vector<Slot> slots_;
    std::size_t next_ = 0;
    std::size_t handedOver_ = 0;
    bool stopping_ = false;
    // What each worker works with.
    struct WorkerJob {
        RangeReading* reading;
        std::unique_ptr<std::uint8_t[]> buffer;
    };
    static void* runWorker(void* job) {
        auto& worker = *static_cast<WorkerJob*>(job);
        worker.reading->work(worker.buffer.get());
        return nullptr;
    }
    std::vector<WorkerJob> jobs_;
    std::vector<pthread_t> workers_;
};

}  // namespace

std::uint64_t readRegularRanges(InputChannel& channel, const RangeSpan& span, const RangePlan& plan,
                                ByteClassifier classify, const RangeTaker& take) {
    if (plan.threads == 0 || plan.rangeBytes == 0 || span.to <= span.from) return span.from;
    try {
        RangeReading reading(channel, span, plan, classify);
        if (!reading.startWorkers()) return span.from;
        return reading.handOver(take);
    } catch (const std::bad_alloc&) {
        return span.from;
    }
}

}  // namespace kelvodrum
