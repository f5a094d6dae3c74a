// The worker threads that read a large file in ranges never outlive the
// file: whatever ends the reading, every worker has finished before the
// front end closes the channels.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "checker/check_report.h"
#include "checker/output_file_reader.h"
#include "services/error_trap.h"
#include "services/file_channels.h"

namespace kelvodrum {
namespace {

// What the file behind a channel saw, kept apart from the file so that it
// can still be looked at once the channel has destroyed the file.
struct FileHistory {
    std::atomic<bool> closed{false};
    std::atomic<int> readsAfterClose{0};
};

// A disk file in memory whose reads on any thread but the one that opened it
// take a while, so that workers are still reading when the reading ends.
class SlowlyReadFile final : public ChannelFile {
public:
    SlowlyReadFile(const std::string& bytes, FileHistory& history) : bytes_(bytes), history_(history) {}

    long readBlock(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override {
        if (std::this_thread::get_id() != opener_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (history_.closed) ++history_.readsAfterClose;
        if (offset >= bytes_.size()) return 0;
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes_.size() - offset));
        std::memcpy(buffer, bytes_.data() + offset, count);
        return static_cast<long>(count);
    }
    long write(std::string_view) override { return -1; }
    int close() override {
        history_.closed = true;
        return 0;
    }
    int descriptor() const override { return -1; }

private:
    const std::string& bytes_;
    FileHistory& history_;
    const std::thread::id opener_ = std::this_thread::get_id();
};

class SlowFiles final : public FileStore {
public:
    explicit SlowFiles(std::string bytes) : bytes_(std::move(bytes)) {}

    FileError openForReading(const std::string&, OpenedFile& opened) override {
        opened.file = std::make_unique<SlowlyReadFile>(bytes_, history);
        opened.size = bytes_.size();
        return {};
    }
    FileError openForWriting(const std::string&, OpenedFile&) override {
        return {error::permissionDenied, 0};
    }

    FileHistory history;

private:
    std::string bytes_;
};

// A hit list that has no memory for the first run of hits handed over.
class FullHitList final : public EntrySink {
public:
    bool take(std::int32_t, Entry) override { return false; }
    std::size_t takeRegularLines(std::int32_t, std::span<const Hit>) override { return 0; }
};

std::string allHits(std::size_t lines) {
    std::string bytes;
    for (std::size_t i = 0; i < lines; ++i) bytes += "101  101\r\n";
    return bytes;
}

TEST(ReadingThreadsTest, EveryWorkerHasFinishedBeforeTheChannelsAreClosed) {
    SlowFiles files(allHits(20000));
    ReadingPlan plan;
    plan.ranges.threads = 4;
    plan.ranges.rangeBytes = 4096;

    ErrorTrap trap;
    FileChannels channels(trap, files);
    FullHitList hits;
    RunPass pass(channels);
    readOutputFile(pass, "all-hits.DAT", hits, plan);
    EXPECT_EQ(pass.error().failure.number, error::outOfMemory);
    EXPECT_EQ(pass.error().channel, fileToCheckChannel);
    // What both front ends do with the error: every channel is closed.
    channels.closeAll();
    // A worker still running would read on after the close meanwhile (and
    // read a file that is gone, which the address sanitizer reports).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(files.history.closed);
    EXPECT_EQ(files.history.readsAfterClose, 0);
}

}  // namespace
}  // namespace kelvodrum
