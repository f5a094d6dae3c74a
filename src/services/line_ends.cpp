/*
 * Wraps a channel file so that each read's bytes pass through a shared LineEnds before the reader
 * gets them, while writes, closing and the descriptor go straight to the wrapped file. LineEnds
 * keeps two flags that are only ever set, never cleared, so its answer settles as reads go on.
 */
#include "services/line_ends.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace kelvodrum {

namespace {

constexpr std::uint8_t lineFeed = '\n';
constexpr std::uint8_t carriageReturn = '\r';

class LineEndWatch final : public ChannelFile {
public:
    LineEndWatch(std::unique_ptr<ChannelFile> file, std::shared_ptr<LineEnds> ends)
        : file_(std::move(file)), ends_(std::move(ends)) {}

    long readBlock(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override {
        const long delivered = file_->readBlock(offset, buffer, size);
        // Only bytes actually delivered are looked at; an end (0) or an error (negative) passes
        // straight through.
        if (delivered > 0)
            ends_->look(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(delivered)));
        return delivered;
    }
    long write(std::string_view bytes) override { return file_->write(bytes); }
    int close() override { return file_->close(); }
    int descriptor() const override { return file_->descriptor(); }

private:
    std::unique_ptr<ChannelFile> file_;
    std::shared_ptr<LineEnds> ends_;
};

}  // namespace

void LineEnds::look(std::span<const std::uint8_t> bytes) {
    if (crLfSeen_.load(std::memory_order_relaxed)) return;
    // A line feed that starts the bytes may end a CR LF whose CR came in the
    // read before: it tells nothing either way.
    for (auto at = bytes.begin(); (at = std::find(at, bytes.end(), lineFeed)) != bytes.end(); ++at) {
        if (at == bytes.begin()) continue;
        // For "a\nb\r\n" the first line feed sets lineFeedSeen_ and the second settles on CR LF
        // and stops looking.
        if (*(at - 1) == carriageReturn) {
            crLfSeen_.store(true, std::memory_order_relaxed);
            return;
        }
        // A lone line feed; a CR LF found in a later read still outweighs it in lineFeedsAlone.
        lineFeedSeen_.store(true, std::memory_order_relaxed);
    }
}

std::unique_ptr<ChannelFile> watchLineEnds(std::unique_ptr<ChannelFile> file,
                                           std::shared_ptr<LineEnds> ends) {
    // The wrapper owns the file, and `ends` is shared so the caller can still ask about it after
    // the reads.
    return std::make_unique<LineEndWatch>(std::move(file), std::move(ends));
}

}  // namespace kelvodrum
