// A year of output lines with AVX2. The functions carry their target on
// themselves, so that nothing else in the program needs AVX2, and run only
// where the processor has it.
#include "generator/year_formatters.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "generator/output_file.h"
#include "generator/random_source.h"

namespace kelvodrum {

namespace {

// The draws are made 32 at a time, four vectors of eight states.
constexpr std::size_t drawsAtOnce = 32;
constexpr std::size_t drawRounds = (yearDigitCount + drawsAtOnce - 1) / drawsAtOnce;
constexpr std::size_t drawnDigits = drawRounds * drawsAtOnce;

// The year is put together 16 bytes at a time: each piece is the template's
// bytes with the digits that fall in it shuffled into their places from the
// digits drawn, 16 of them from the piece's first one on. The last piece ends
// at the year's end and so overlaps the one before it.
constexpr std::size_t pieceBytes = 16;
constexpr std::size_t pieceCount = (yearBytes + pieceBytes - 1) / pieceBytes;

struct YearPieces {
    std::array<std::uint16_t, pieceCount> at{};
    std::array<std::uint16_t, pieceCount> firstDigit{};
    // The template's bytes, 0 where a digit goes.
    alignas(16) std::array<std::array<std::uint8_t, pieceBytes>, pieceCount> fixed{};
    // For each byte, the digit it takes counted from the first, or 0x80 for
    // none (the shuffle then gives 0).
    alignas(16) std::array<std::array<std::uint8_t, pieceBytes>, pieceCount> pick{};
};

const YearPieces& yearPieces() {
    static const YearPieces pieces = [] {
        const YearTemplate& year = yearTemplate();
        constexpr std::uint16_t noDigit = 0xFFFF;
        std::array<std::uint16_t, yearBytes> digitAt{};
        digitAt.fill(noDigit);
        for (std::size_t digit = 0; digit < yearDigitCount; ++digit) {
            digitAt[year.digitAt[digit]] = static_cast<std::uint16_t>(digit);
        }
        YearPieces made;
        std::size_t nextDigit = 0;
        for (std::size_t piece = 0; piece < pieceCount; ++piece) {
            const std::size_t at = std::min(piece * pieceBytes, yearBytes - pieceBytes);
            while (nextDigit < yearDigitCount && year.digitAt[nextDigit] < at) ++nextDigit;
            const std::size_t first = std::min(nextDigit, yearDigitCount - 1);
            made.at[piece] = static_cast<std::uint16_t>(at);
            made.firstDigit[piece] = static_cast<std::uint16_t>(first);
            for (std::size_t byte = 0; byte < pieceBytes; ++byte) {
                const std::uint16_t digit = digitAt[at + byte];
                const bool isDigit = digit != noDigit;
                made.fixed[piece][byte] = isDigit ? 0 : static_cast<std::uint8_t>(year.bytes[at + byte]);
                made.pick[piece][byte] = isDigit ? static_cast<std::uint8_t>(digit - first) : 0x80;
            }
        }
        return made;
    }();
    return pieces;
}

[[gnu::target("avx2")]] __m256i timesTen(__m256i x) {
    return _mm256_add_epi32(_mm256_slli_epi32(x, 3), _mm256_slli_epi32(x, 1));
}

// Each state's digit, floor(10 s / 2^31) with s its upper 31 bits, in 32-bit
// lanes: 10 times the state with its lowest bit cleared, shifted down by 32,
// taken as its upper and lower 16 bits, so that no product passes 32 bits.
[[gnu::target("avx2")]] __m256i digitsOf(__m256i states) {
    const __m256i upper = _mm256_srli_epi32(states, 16);
    const __m256i lower = _mm256_and_si256(states, _mm256_set1_epi32(0xFFFE));
    return _mm256_srli_epi32(_mm256_add_epi32(timesTen(upper), _mm256_srli_epi32(timesTen(lower), 16)), 16);
}

// The year's digit characters, drawn from `start` on, and a few past them.
[[gnu::target("avx2")]] void drawDigits(std::uint32_t start, std::uint8_t* out) {
    // Lane j of vector v holds the state after 8 v + j + 1 steps; each round
    // moves every lane on by 32 steps, itself one step x -> a x + c.
    alignas(32) std::array<std::uint32_t, drawsAtOnce> first{};
    std::uint32_t state = start;
    std::uint32_t multiplier = 1;
    std::uint32_t increment = 0;
    for (std::uint32_t& lane : first) {
        state = state * RandomSource::multiplier + 1u;
        lane = state;
        multiplier *= RandomSource::multiplier;
        increment = increment * RandomSource::multiplier + 1u;
    }
    constexpr std::size_t vectors = drawsAtOnce / 8;
    __m256i states[vectors];
    for (std::size_t v = 0; v < vectors; ++v) {
        states[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(first.data() + 8 * v));
    }
    const __m256i roundMultiplier = _mm256_set1_epi32(static_cast<int>(multiplier));
    const __m256i roundIncrement = _mm256_set1_epi32(static_cast<int>(increment));
    // The four vectors' bytes come out of the packing in groups of four,
    // the first half of each vector's lanes before the second half.
    const __m256i inOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i zeroCharacter = _mm256_set1_epi8('0');
    for (std::size_t round = 0; round < drawRounds; ++round, out += drawsAtOnce) {
        __m256i digits[vectors];
        for (std::size_t v = 0; v < vectors; ++v) {
            digits[v] = digitsOf(states[v]);
            states[v] = _mm256_add_epi32(_mm256_mullo_epi32(states[v], roundMultiplier), roundIncrement);
        }
        const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(digits[0], digits[1]),
                                                  _mm256_packus_epi32(digits[2], digits[3]));
        const __m256i characters =
            _mm256_add_epi8(_mm256_permutevar8x32_epi32(bytes, inOrder), zeroCharacter);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), characters);
    }
}

}  // namespace

[[gnu::target("avx2")]] void formatYearWithAvx2(char* out, RandomSource& random) {
    const YearPieces& pieces = yearPieces();
    alignas(32) std::array<std::uint8_t, drawnDigits> digits;
    drawDigits(random.state(), digits.data());
    random.skip(yearDigitCount);
    for (std::size_t piece = 0; piece < pieceCount; ++piece) {
        const __m128i drawn =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits.data() + pieces.firstDigit[piece]));
        const __m128i fixed = _mm_load_si128(reinterpret_cast<const __m128i*>(pieces.fixed[piece].data()));
        const __m128i pick = _mm_load_si128(reinterpret_cast<const __m128i*>(pieces.pick[piece].data()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + pieces.at[piece]),
                         _mm_or_si128(fixed, _mm_shuffle_epi8(drawn, pick)));
    }
}

}  // namespace kelvodrum

#endif
