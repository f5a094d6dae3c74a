#include "checker/regular_lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Every line checked, 64 bytes at a time, however the widths of the lines
// follow one another.
LineRun scanLineByBlock(std::span<const std::uint8_t> bytes, const RunBounds& bounds, std::int32_t firstIndex,
                        std::span<Hit> hitRoom, ByteClassifier classify) {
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

#if defined(__SSE2__)

// Runs of lines of one width, 10 bytes (a label of three digits) or 11
// (four), checked a period at a time with SSE2, which every amd64 processor
// has, or AVX2: the lines of a period fill whole 32-byte vectors, each byte
// compared with what it must be, any digit where a digit goes. GENERATE
// writes its lines in such runs, 273 lines of 10 bytes and 92 of 11 a year,
// and a period costs a few instructions a vector where the scan by blocks
// takes several for each byte.
struct WidthPeriod {
    static constexpr std::size_t mostVectors = 22;
    static constexpr std::size_t maskWords = 6;
    std::size_t width = 0;
    std::size_t lines = 0;
    // Its 16-byte vectors.
    std::size_t vectors = 0;
    // For each byte, the byte it must be ('0' where a digit goes) and how
    // far above that it may lie (9 for a digit, 0 for any other byte).
    std::array<std::array<std::uint8_t, 16>, mostVectors> base{};
    std::array<std::array<std::uint8_t, 16>, mostVectors> spread{};
    // Bit i of word w set where byte 64 w + i begins a line.
    std::array<std::uint64_t, maskWords> lineStarts{};
};

constexpr WidthPeriod periodOf(std::size_t width) {
    WidthPeriod period;
    period.width = width;
    period.lines = width % 2 == 0 ? 16 : 32;
    period.vectors = width * period.lines / 16;
    const std::size_t labelDigits = width - 7;
    for (std::size_t at = 0; at < width * period.lines; ++at) {
        const std::size_t column = at % width;
        const bool digit = column < labelDigits || (column >= labelDigits + 2 && column < labelDigits + 5);
        const char shape = digit ? '0' : column < labelDigits + 2 ? ' ' : column == width - 2 ? '\r' : '\n';
        period.base[at / 16][at % 16] = static_cast<std::uint8_t>(shape);
        period.spread[at / 16][at % 16] = digit ? 9 : 0;
        if (column == 0) period.lineStarts[at / 64] |= std::uint64_t{1} << (at % 64);
    }
    return period;
}

constexpr WidthPeriod tens = periodOf(shortestRegularLine);
constexpr WidthPeriod elevens = periodOf(longestRegularLine);

template <std::size_t width>
constexpr const WidthPeriod& periodOfWidth() {
    return width == longestRegularLine ? elevens : tens;
}

// What a look at a period found.
enum class PeriodLook { notItsLines, itsLines, itsLinesWithAHit };

// How many bytes past a period its look reads.
constexpr std::size_t periodLookAhead = 5;

// Masks over a period, bit i of word w for its byte 64 w + i.
using PeriodMask = std::array<std::uint64_t, WidthPeriod::maskWords + 1>;

// The mask moved down by `by` bits within 64, its next word's bits shifting
// in.
std::uint64_t maskFrom(const PeriodMask& mask, std::size_t word, unsigned by) {
    return (mask[word] >> by) | (mask[word + 1] << (64 - by));
}

// From the masks of a period whose bytes are its lines, where bytes equal
// those five later and (for a label of four) where they are '0': whether a
// line is a hit, its label's last three digits the draw's after a 0 in a
// label of four.
template <std::size_t width>
PeriodLook lookAtHits(const PeriodMask& same, const PeriodMask& zero) {
    constexpr const WidthPeriod& period = periodOfWidth<width>();
    std::uint64_t hits = 0;
    for (std::size_t word = 0; word < WidthPeriod::maskWords; ++word) {
        if constexpr (width == longestRegularLine) {
            hits |= period.lineStarts[word] & zero[word] & maskFrom(same, word, 1) & maskFrom(same, word, 2) &
                    maskFrom(same, word, 3);
        } else {
            hits |= period.lineStarts[word] & same[word] & maskFrom(same, word, 1) & maskFrom(same, word, 2);
        }
    }
    return hits != 0 ? PeriodLook::itsLinesWithAHit : PeriodLook::itsLines;
}

// Whether the period's bytes at `at` are its lines, and if so whether one of
// them is a hit, 16 bytes at a time. Each vector of bytes is compared with
// what it must be and with the bytes five later, so a line's label is its
// draw where the equal bytes begin three in a row at the label's last three
// digits. The period is known when compiled, so that the loop unrolls and
// its shape becomes constants.
template <std::size_t width>
PeriodLook lookAtPeriod(const std::uint8_t* at) {
    constexpr const WidthPeriod& period = periodOfWidth<width>();
    __m128i wrong = _mm_setzero_si128();
    PeriodMask same{};
    PeriodMask zero{};
    for (std::size_t vector = 0; vector < period.vectors; ++vector) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * vector));
        const __m128i later = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * vector + 5));
        const __m128i base = _mm_loadu_si128(reinterpret_cast<const __m128i*>(period.base[vector].data()));
        const __m128i spread =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(period.spread[vector].data()));
        // Above its base by more than its spread, or below it (wrapping
        // round to far above): the byte is wrong.
        wrong = _mm_or_si128(wrong, _mm_subs_epu8(_mm_sub_epi8(bytes, base), spread));
        const unsigned shift = 16 * (vector % 4);
        same[vector / 4] |=
            std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, later)))}
            << shift;
        if constexpr (width == longestRegularLine) {
            zero[vector / 4] |= std::uint64_t{static_cast<std::uint16_t>(
                                    _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('0'))))}
                                << shift;
        }
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(wrong, _mm_setzero_si128())) != 0xFFFF)
        return PeriodLook::notItsLines;
    return lookAtHits<width>(same, zero);
}

#if defined(__x86_64__)
// The same 32 bytes at a time with AVX2.
template <std::size_t width>
[[gnu::target("avx2")]] PeriodLook lookAtPeriodWithAvx2(const std::uint8_t* at) {
    constexpr const WidthPeriod& period = periodOfWidth<width>();
    __m256i wrong = _mm256_setzero_si256();
    PeriodMask same{};
    PeriodMask zero{};
    for (std::size_t vector = 0; vector < period.vectors / 2; ++vector) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * vector));
        const __m256i later = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * vector + 5));
        const __m256i base =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(period.base[2 * vector].data()));
        const __m256i spread =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(period.spread[2 * vector].data()));
        wrong = _mm256_or_si256(wrong, _mm256_subs_epu8(_mm256_sub_epi8(bytes, base), spread));
        const unsigned shift = 32 * (vector % 2);
        same[vector / 2] |=
            std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, later)))}
            << shift;
        if constexpr (width == longestRegularLine) {
            zero[vector / 2] |= std::uint64_t{static_cast<std::uint32_t>(
                                    _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('0'))))}
                                << shift;
        }
    }
    if (static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(wrong, _mm256_setzero_si256()))) !=
        0xFFFFFFFFu) {
        return PeriodLook::notItsLines;
    }
    return lookAtHits<width>(same, zero);
}
#endif

// The run of whole periods of lines of the width at the start of `bytes`,
// within the bounds; each hit among them goes to `hitRoom` as the scan by
// blocks would put it, and the run ends before a hit that finds no room.
template <std::size_t width, PeriodLook (*look)(const std::uint8_t*)>
[[gnu::always_inline]] inline LineRun scanPeriodsOf(std::span<const std::uint8_t> bytes,
                                                    const RunBounds& bounds, std::int32_t firstIndex,
                                                    std::span<Hit> hitRoom) {
    constexpr const WidthPeriod& period = periodOfWidth<width>();
    constexpr std::size_t periodBytes = width * period.lines;
    constexpr auto periodLines = static_cast<std::int32_t>(period.lines);
    LineRun run;
    // Where the last period may begin: with its look ahead inside the
    // bytes, and every one of its lines beginning before the limit.
    constexpr std::size_t periodReach = periodBytes + periodLookAhead;
    constexpr std::size_t lastLineStart = periodBytes - width;
    if (bytes.size() < periodReach || bounds.lineStartLimit <= lastLineStart) return run;
    const std::size_t lastStart =
        std::min(bytes.size() - periodReach, bounds.lineStartLimit - lastLineStart - 1);
    const std::int32_t mostPeriods = bounds.maxLines / periodLines;
    for (std::int32_t periods = 0; periods < mostPeriods && run.bytes <= lastStart; ++periods) {
        const std::uint8_t* line = bytes.data() + run.bytes;
        const PeriodLook found = look(line);
        if (found == PeriodLook::notItsLines) break;
        if (found == PeriodLook::itsLinesWithAHit) {
            for (std::int32_t taken = 0; taken < periodLines; ++taken, line += width) {
                // A hit: the label's last three digits are the draw's, and a
                // fourth label digit before them is 0.
                const std::uint8_t* label = line + width - 10;
                const std::uint8_t* draw = line + width - 5;
                if (label[0] != draw[0] || label[1] != draw[1] || label[2] != draw[2] ||
                    (width == longestRegularLine && line[0] != '0')) {
                    continue;
                }
                if (run.hits == hitRoom.size()) {
                    run.lines += taken;
                    run.bytes += static_cast<std::size_t>(taken) * width;
                    return run;
                }
                hitRoom[run.hits++] = Hit{firstIndex + run.lines + taken,
                                          (draw[0] - '0') * 100 + (draw[1] - '0') * 10 + (draw[2] - '0')};
            }
        }
        run.lines += periodLines;
        run.bytes += periodBytes;
    }
    return run;
}

LineRun scanPeriods(std::span<const std::uint8_t> bytes, const RunBounds& bounds, std::int32_t firstIndex,
                    std::span<Hit> hitRoom) {
    if (bytes.size() < longestRegularLine) return {};
    return isDigit(bytes[3]) ? scanPeriodsOf<longestRegularLine, &lookAtPeriod<longestRegularLine>>(
                                   bytes, bounds, firstIndex, hitRoom)
                             : scanPeriodsOf<shortestRegularLine, &lookAtPeriod<shortestRegularLine>>(
                                   bytes, bounds, firstIndex, hitRoom);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] LineRun scanPeriodsWithAvx2(std::span<const std::uint8_t> bytes,
                                                    const RunBounds& bounds, std::int32_t firstIndex,
                                                    std::span<Hit> hitRoom) {
    if (bytes.size() < longestRegularLine) return {};
    return isDigit(bytes[3]) ? scanPeriodsOf<longestRegularLine, &lookAtPeriodWithAvx2<longestRegularLine>>(
                                   bytes, bounds, firstIndex, hitRoom)
                             : scanPeriodsOf<shortestRegularLine, &lookAtPeriodWithAvx2<shortestRegularLine>>(
                                   bytes, bounds, firstIndex, hitRoom);
}
#endif

// Whether the lines at the start of the two spans, each a regular line, are
// as long as each other.
bool sameWidth(std::span<const std::uint8_t> one, std::span<const std::uint8_t> other) {
    return isDigit(one[3]) == isDigit(other[3]);
}

// Whether `bytes`, of which there are at least 16, begin with a regular
// line of the width: its bytes compared at once with the first line of the
// width's period.
template <std::size_t width>
bool startsWithLineOf(const std::uint8_t* bytes) {
    constexpr const WidthPeriod& period = periodOfWidth<width>();
    const __m128i line = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i base = _mm_loadu_si128(reinterpret_cast<const __m128i*>(period.base[0].data()));
    const __m128i spread = _mm_loadu_si128(reinterpret_cast<const __m128i*>(period.spread[0].data()));
    const __m128i wrong = _mm_subs_epu8(_mm_sub_epi8(line, base), spread);
    constexpr int lineBits = (1 << width) - 1;
    return (_mm_movemask_epi8(_mm_cmpeq_epi8(wrong, _mm_setzero_si128())) & lineBits) == lineBits;
}

// The regular lines of the width at the start of `bytes` one by one, within
// the bounds; a hit that finds no room ends them before it. What a run of
// periods leaves of its width.
template <std::size_t width>
LineRun scanWidthTailOf(std::span<const std::uint8_t> bytes, const RunBounds& bounds, std::int32_t firstIndex,
                        std::span<Hit> hitRoom) {
    LineRun run;
    while (run.lines < bounds.maxLines && run.bytes < bounds.lineStartLimit) {
        const std::span<const std::uint8_t> line = bytes.subspan(run.bytes);
        const bool regular = line.size() >= 16
                                 ? startsWithLineOf<width>(line.data())
                                 : startsWithRegularLine(line) && isDigit(line[3]) == (width == 11);
        if (!regular) break;
        // A hit: the label's last three digits are the draw's, and a fourth
        // label digit before them is 0.
        const std::uint8_t* label = line.data() + width - 10;
        const std::uint8_t* draw = line.data() + width - 5;
        if (label[0] == draw[0] && label[1] == draw[1] && label[2] == draw[2] &&
            (width == shortestRegularLine || line[0] == '0')) {
            if (run.hits == hitRoom.size()) break;
            hitRoom[run.hits++] =
                Hit{firstIndex + run.lines, (draw[0] - '0') * 100 + (draw[1] - '0') * 10 + (draw[2] - '0')};
        }
        ++run.lines;
        run.bytes += width;
    }
    return run;
}

// The regular lines at the start of `bytes` one by one, as long as they are
// as wide as the first.
LineRun scanWidthTail(std::span<const std::uint8_t> bytes, const RunBounds& bounds, std::int32_t firstIndex,
                      std::span<Hit> hitRoom) {
    if (!startsWithRegularLine(bytes)) return {};
    return isDigit(bytes[3]) ? scanWidthTailOf<longestRegularLine>(bytes, bounds, firstIndex, hitRoom)
                             : scanWidthTailOf<shortestRegularLine>(bytes, bounds, firstIndex, hitRoom);
}

// What is left of the bounds once `run` has been taken.
RunBounds boundsAfter(const RunBounds& bounds, const LineRun& run) {
    RunBounds left;
    left.maxLines = bounds.maxLines - run.lines;
    if (bounds.lineStartLimit != std::numeric_limits<std::size_t>::max()) {
        left.lineStartLimit = bounds.lineStartLimit > run.bytes ? bounds.lineStartLimit - run.bytes : 0;
    }
    return left;
}

void add(LineRun& total, const LineRun& run) {
    total.bytes += run.bytes;
    total.lines += run.lines;
    total.hits += run.hits;
}

// Lines the scan by blocks takes between runs of periods: enough to cross
// from one width to the other, twice as many after each try of periods
// that found none, up to any number.
constexpr std::int32_t firstLinesByBlock = 16;
constexpr std::int32_t mostLinesByBlock = std::int32_t{1} << 20;

#endif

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
#if defined(__SSE2__)
    // Runs of periods of one width; after each, the lines of its width left
    // over one by one, and where no period follows, a few lines by blocks.
    if (!startsWithRegularLine(bytes)) return {};
#if defined(__x86_64__)
    // With AVX2 where the bytes are sorted with it.
    const auto scanPeriodsWith = classify == &classifyWithAvx2 ? &scanPeriodsWithAvx2 : &scanPeriods;
#else
    const auto scanPeriodsWith = &scanPeriods;
#endif
    LineRun total;
    std::int32_t linesByBlock = firstLinesByBlock;
    for (;;) {
        const LineRun periods = scanPeriodsWith(bytes.subspan(total.bytes), boundsAfter(bounds, total),
                                                firstIndex + total.lines, hitRoom.subspan(total.hits));
        add(total, periods);
        RunBounds left = boundsAfter(bounds, total);
        if (left.maxLines <= 0 || left.lineStartLimit == 0) return total;
        const std::span<const std::uint8_t> rest = bytes.subspan(total.bytes);
        if (periods.lines > 0) {
            const LineRun tail =
                scanWidthTail(rest, left, firstIndex + total.lines, hitRoom.subspan(total.hits));
            add(total, tail);
            // The run goes on only with a regular line of the other width.
            const std::span<const std::uint8_t> next = bytes.subspan(total.bytes);
            if (!startsWithRegularLine(next) || sameWidth(next, rest) || total.lines >= bounds.maxLines ||
                total.bytes >= bounds.lineStartLimit) {
                return total;
            }
            linesByBlock = firstLinesByBlock;
            continue;
        }
        left.maxLines = std::min(left.maxLines, linesByBlock);
        const LineRun byBlock =
            scanLineByBlock(rest, left, firstIndex + total.lines, hitRoom.subspan(total.hits), classify);
        add(total, byBlock);
        // Short of its lines, the scan by blocks met the end of the run.
        if (byBlock.lines < left.maxLines) return total;
        linesByBlock = std::min(2 * linesByBlock, mostLinesByBlock);
    }
#else
    return scanLineByBlock(bytes, bounds, firstIndex, hitRoom, classify);
#endif
}

}  // namespace kelvodrum
