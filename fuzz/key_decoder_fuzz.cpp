// Feeds the key decoder arbitrary bytes in pieces with arbitrary arrival times.
//
// What must hold for every input:
// - nothing crashes, leaks or overflows;
// - every key is a known form: one byte that is not NUL or DEL (DEL is
//   Backspace, 8), or NUL followed by the scan code of a key that gives no
//   character (F1 to F12, the cursor and editing keys, the keypad's centre,
//   Alt+letter, Ctrl+@);
// - there are never more keys than bytes fed;
// - the bytes held for an unfinished sequence never exceed the decoder's
//   length limit;
// - a silence as long as the sequence timeout resolves everything: no byte is
//   held afterwards, and a key typed next comes out as itself;
// - at every length, the keys do not depend on how the bytes are split across
//   reads, as long as each piece follows the one before it within the timeout
//   (a terminal that sends one sequence in two reads): the fuzzer's pieces,
//   one byte per read and, for inputs of a few sequences' length, every cut
//   into two reads give the keys of one whole read.

#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "support/inspected_key_decoder.h"

namespace {

using kelvodrum::KeyDecoder;
using std::chrono::milliseconds;

void failRule(const char* rule, int line) {
    std::fprintf(stderr, "rule broken at line %d: %s\n", line, rule);
    std::abort();
}
#define REQUIRE(rule) ((rule) ? void() : failRule(#rule, __LINE__))

bool isKnownScanCode(unsigned char scan) {
    const bool altLetter =
        (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50);
    const bool functionKey = (scan >= 59 && scan <= 68) || scan == 87 || scan == 88;
    const bool cursorOrEditing = scan >= 71 && scan <= 83 && scan != 74 && scan != 78;
    const bool ctrlAt = scan == 3;
    return altLetter || functionKey || cursorOrEditing || ctrlAt;
}

bool isKnownForm(const std::string& key) {
    if (key.size() == 1) return key[0] != '\0' && key[0] != '\x7f';
    return key.size() == 2 && key[0] == '\0' && isKnownScanCode(static_cast<unsigned char>(key[1]));
}

struct Piece {
    std::string bytes;
    milliseconds gap;  // since the piece before
    bool takeBefore;   // the reader looks for keys just before it arrives
};

std::vector<Piece> readPieces(FuzzedDataProvider& input) {
    std::vector<Piece> pieces;
    while (input.remaining_bytes() > 0) {
        Piece piece;
        piece.gap =
            milliseconds{input.ConsumeIntegralInRange<int>(0, 2 * KeyDecoder::sequenceTimeout.count())};
        piece.takeBefore = input.ConsumeBool();
        piece.bytes = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(1, 24));
        if (piece.bytes.empty()) break;
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// The pieces arriving with their own gaps: the rules that hold for any timing.
void checkAnyTiming(const std::vector<Piece>& pieces) {
    kelvodrum::testing::InspectedKeyDecoder decoder;
    std::deque<std::string> keys;
    milliseconds now{1000};
    std::size_t fed = 0;
    for (const Piece& piece : pieces) {
        now += piece.gap;
        if (piece.takeBefore) decoder.take(now, keys);
        decoder.feed(piece.bytes, now);
        fed += piece.bytes.size();
        REQUIRE(decoder.pendingLength() <= KeyDecoder::maxSequenceLength);
    }
    now += KeyDecoder::sequenceTimeout;
    decoder.take(now, keys);
    REQUIRE(decoder.pendingLength() == 0);
    REQUIRE(keys.size() <= fed);
    for (const std::string& key : keys) REQUIRE(isKnownForm(key));

    // After the silence nothing is left over to swallow the next key.
    std::deque<std::string> next;
    decoder.feed("a", now);
    decoder.take(now, next);
    REQUIRE(next.size() == 1 && next.front() == "a");
}

// The keys of reads that each follow the one before within the timeout, as
// a terminal sends one sequence in several reads.
std::deque<std::string> keysOfReads(const std::vector<Piece>& reads) {
    KeyDecoder decoder;
    std::deque<std::string> keys;
    milliseconds now{1000};
    for (const Piece& read : reads) {
        now += milliseconds{read.gap.count() % KeyDecoder::sequenceTimeout.count()};
        if (read.takeBefore) decoder.take(now, keys);
        decoder.feed(read.bytes, now);
    }
    decoder.take(now + KeyDecoder::sequenceTimeout, keys);
    return keys;
}

std::vector<Piece> readsOf(std::string_view bytes, std::size_t cut) {
    std::vector<Piece> reads;
    for (std::size_t at = 0; at < bytes.size(); at += cut) {
        reads.push_back({std::string(bytes.substr(at, cut)), milliseconds{0}, true});
    }
    return reads;
}

// Inputs up to this length are also cut into two reads at every byte.
constexpr std::size_t everyCutLength = 4 * KeyDecoder::maxSequenceLength;

// The keys do not depend on how the reads split the bytes, at any length: the
// same as in one read for the fuzzer's pieces, for one byte per read and for
// every cut into two reads.
void checkSplitsChangeNothing(const std::vector<Piece>& pieces) {
    std::string all;
    for (const Piece& piece : pieces) all += piece.bytes;
    if (all.empty()) return;
    const std::deque<std::string> whole = keysOfReads(readsOf(all, all.size()));
    REQUIRE(keysOfReads(pieces) == whole);
    REQUIRE(keysOfReads(readsOf(all, 1)) == whole);
    if (all.size() > everyCutLength) return;
    for (std::size_t cut = 1; cut < all.size(); ++cut) {
        const std::vector<Piece> reads = {{all.substr(0, cut), milliseconds{0}, true},
                                          {all.substr(cut), milliseconds{0}, false}};
        REQUIRE(keysOfReads(reads) == whole);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::vector<Piece> pieces = readPieces(input);
    checkAnyTiming(pieces);
    checkSplitsChangeNothing(pieces);
    return 0;
}
