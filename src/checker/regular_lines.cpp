#include "checker/regular_lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace kelvodrum {

namespace {

// Blocks sorted in one call: the first call sorts one block, each next one
// twice as many up to this, so that a short run sorts few bytes it never uses.
constexpr std::size_t mostBlocksAtOnce = 16;

bool isDigit(std::uint8_t byte) { return static_cast<std::uint8_t>(byte - '0') <= 9; }

// Mask `mask` moved `by` bytes later, the bits of the block before it
// shifting in.
std::uint64_t later(std::uint64_t mask, std::uint64_t before, unsigned by) {
    return (mask << by) | (before >> (64 - by));
}

// The set bits of a mask. Without the POPCNT instruction (the amd64
// baseline) std::popcount is a library call; these few operations are faster.
int countBits(std::uint64_t mask) {
#if defined(__x86_64__) && !defined(__POPCNT__)
    mask -= (mask >> 1) & 0x5555555555555555u;
    mask = (mask & 0x3333333333333333u) + ((mask >> 2) & 0x3333333333333333u);
    mask = (mask + (mask >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((mask * 0x0101010101010101u) >> 56);
#else
    return std::popcount(mask);
#endif
}

std::uint64_t lowestBit(std::uint64_t mask) { return mask & (~mask + 1); }

// Keeps the lowest `count` set bits of mask.
std::uint64_t lowestBits(std::uint64_t mask, std::int64_t count) {
    std::uint64_t kept = 0;
    for (; count > 0 && mask != 0; --count) {
        kept |= lowestBit(mask);
        mask &= mask - 1;
    }
    return kept;
}

// The scan's state from block to block.
class RunScan {
public:
    RunScan(std::span<const std::uint8_t> bytes, const RunBounds& bounds, std::int32_t firstIndex,
            std::span<Hit> hitRoom)
        : bytes_(bytes), bounds_(bounds), firstIndex_(firstIndex), hitRoom_(hitRoom) {
        // Where the run begins counts as the end of a line before it.
        before_.lineFeed = std::uint64_t{1} << 63;
    }

    // Takes the lines that end in the block at `offset`; false once the run
    // has ended.
    bool takeBlock(const ByteClasses& now, std::size_t offset) {
        const ByteClasses& was = before_;
        const auto digitAt = [&](unsigned back) { return later(now.digit, was.digit, back); };
        const auto blankAt = [&](unsigned back) { return later(now.blank, was.blank, back); };
        const auto lineFeedAt = [&](unsigned back) { return later(now.lineFeed, was.lineFeed, back); };
        // Each line feed ends a regular line when the bytes before it are
        // CR, three digits, two blanks and three digits, after a line feed or
        // after one more digit and a line feed. Between two line feeds every
        // byte is then checked, so a run of such line feeds is a run of
        // regular lines.
        const std::uint64_t shape = later(now.carriageReturn, was.carriageReturn, 1) & digitAt(2) &
                                    digitAt(3) & digitAt(4) & blankAt(5) & blankAt(6) & digitAt(7) &
                                    digitAt(8) & digitAt(9) &
                                    (lineFeedAt(10) | (digitAt(10) & lineFeedAt(11)));
        const std::uint64_t irregular = now.lineFeed & ~shape;
        bool goesOn = irregular == 0;
        std::uint64_t taken = now.lineFeed & (lowestBit(irregular) - 1);

        // The line that reaches the line-start limit is the last.
        if (bounds_.lineStartLimit - 1 < offset + 64) {
            const std::size_t from =
                bounds_.lineStartLimit - 1 > offset ? bounds_.lineStartLimit - 1 - offset : 0;
            const std::uint64_t reaching = taken & ~((std::uint64_t{1} << from) - 1);
            if (reaching != 0) {
                taken &= (lowestBit(reaching) << 1) - 1;
                goesOn = false;
            }
        }
        const std::int64_t room = static_cast<std::int64_t>(bounds_.maxLines) - run_.lines;
        if (countBits(taken) >= room) {
            taken = lowestBits(taken, room);
            goesOn = false;
        }

        // A hit: the label's three digits are the draw's, and a fourth label
        // digit before them is 0.
        std::uint64_t hits =
            taken & later(now.sameFiveOn, was.sameFiveOn, 7) & later(now.sameFiveOn, was.sameFiveOn, 8) &
            later(now.sameFiveOn, was.sameFiveOn, 9) & (lineFeedAt(10) | later(now.zero, was.zero, 10));
        for (; hits != 0; hits &= hits - 1) {
            const std::uint64_t hit = lowestBit(hits);
            if (run_.hits == hitRoom_.size()) {
                taken &= hit - 1;
                goesOn = false;
                break;
            }
            const std::size_t lineFeed = offset + static_cast<std::size_t>(std::countr_zero(hit));
            const std::uint8_t* draw = bytes_.data() + lineFeed - 4;
            const auto line = run_.lines + countBits(taken & (hit - 1));
            hitRoom_[run_.hits++] =
                Hit{firstIndex_ + line, (draw[0] - '0') * 100 + (draw[1] - '0') * 10 + (draw[2] - '0')};
        }

        if (taken != 0) {
            run_.lines += countBits(taken);
            run_.bytes = offset + static_cast<std::size_t>(63 - std::countl_zero(taken)) + 1;
        }
        before_ = now;
        return goesOn;
    }

    const LineRun& run() const { return run_; }

private:
    std::span<const std::uint8_t> bytes_;
    RunBounds bounds_;
    std::int32_t firstIndex_;
    std::span<Hit> hitRoom_;
    ByteClasses before_{};
    LineRun run_;
};

}  // namespace

bool startsWithRegularLine(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < shortestRegularLine) return false;
    const std::size_t label = isDigit(bytes[3]) ? 4 : 3;
    if (bytes.size() < label + 7) return false;
    for (std::size_t i = 0; i < label; ++i) {
        if (!isDigit(bytes[i])) return false;
    }
    const std::uint8_t* rest = bytes.data() + label;
    return rest[0] == ' ' && rest[1] == ' ' && isDigit(rest[2]) && isDigit(rest[3]) && isDigit(rest[4]) &&
           rest[5] == '\r' && rest[6] == '\n';
}

LineRun scanRegularLines(std::span<const std::uint8_t> bytes, const RunBounds& bounds,
                         std::int32_t firstIndex, std::span<Hit> hitRoom, ByteClassifier classify) {
    if (bounds.maxLines <= 0 || bounds.lineStartLimit == 0 || !startsWithRegularLine(bytes)) return {};
    RunScan scan(bytes, bounds, firstIndex, hitRoom);
    std::array<ByteClasses, mostBlocksAtOnce> classes;
    std::size_t offset = 0;
    std::size_t batch = 1;
    while (offset < bytes.size()) {
        const std::size_t left = bytes.size() - offset;
        std::size_t blocks = 0;
        if (left >= classBlockBytes + classLookAhead) {
            blocks = std::min(batch, (left - classLookAhead) / classBlockBytes);
            classify(bytes.data() + offset, blocks, classes.data());
        } else {
            // The last bytes, copied where blocks can be read whole: the 0
            // after them is in no class a regular line needs.
            std::array<std::uint8_t, 2 * classBlockBytes + classLookAhead> tail{};
            std::memcpy(tail.data(), bytes.data() + offset, left);
            blocks = (left + classBlockBytes - 1) / classBlockBytes;
            classify(tail.data(), blocks, classes.data());
        }
        for (std::size_t block = 0; block < blocks; ++block, offset += classBlockBytes) {
            if (!scan.takeBlock(classes[block], offset)) return scan.run();
        }
        batch = std::min(2 * batch, mostBlocksAtOnce);
    }
    return scan.run();
}

}  // namespace kelvodrum
