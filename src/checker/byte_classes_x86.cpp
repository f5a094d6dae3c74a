// The byte classes with SSE2 and AVX2. The AVX2 functions carry their target
// on themselves, so that nothing else in the program needs AVX2, and run only
// where the processor has it.
#include "checker/byte_classes.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace kelvodrum {

namespace {

// The 16-byte comparisons of one class, gathered into a 16-bit mask.
std::uint64_t maskOf(__m128i compared) {
    // Each byte's top bit, set by a 0xFF match, becomes bit i. The upper bits of the int are zero,
    // so the mask stays in the low 16 bits and can be shifted by up to 48.
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(compared)));
}

[[gnu::target("avx2")]] std::uint64_t maskOf(__m256i compared) {
    // The int is negative when byte 31 matches. Casting it through uint32_t keeps the sign from
    // spreading into the upper half, which would spoil the other half's bits after the shift by
    // 32.
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(compared)));
}

}  // namespace

void classifyWithSse2(const std::uint8_t* bytes, std::size_t blocks, ByteClasses* out) {
    // Signed comparisons: the bytes from 0x80 on count as negative and so
    // fall below '0'.
    const __m128i belowZero = _mm_set1_epi8('0' - 1);
    // Strictly above 47 and strictly below 58 leaves exactly '0' to '9'.
    const __m128i aboveNine = _mm_set1_epi8('9' + 1);
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    for (std::size_t block = 0; block < blocks; ++block, bytes += classBlockBytes) {
        ByteClasses classes{};
        // Four 16-byte parts, part p filling bits 16p to 16p+15 of each mask.
        for (unsigned part = 0; part < 4; ++part) {
            const auto* at = bytes + 16 * part;
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            // An unaligned load five bytes on. For part 3 it covers offsets 53 to 68, past the
            // block's end.
            const __m128i later = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + classLookAhead));
            const unsigned shift = 16 * part;
            classes.digit |= maskOf(_mm_and_si128(_mm_cmpgt_epi8(x, belowZero), _mm_cmplt_epi8(x, aboveNine)))
                             << shift;
            classes.zero |= maskOf(_mm_cmpeq_epi8(x, zero)) << shift;
            classes.blank |= maskOf(_mm_cmpeq_epi8(x, blank)) << shift;
            classes.carriageReturn |= maskOf(_mm_cmpeq_epi8(x, carriageReturn)) << shift;
            classes.lineFeed |= maskOf(_mm_cmpeq_epi8(x, lineFeed)) << shift;
            classes.sameFiveOn |= maskOf(_mm_cmpeq_epi8(x, later)) << shift;
        }
        out[block] = classes;
    }
}

// Its vector instructions need AVX2, which availableClassifiers checks before offering it.
[[gnu::target("avx2")]] void classifyWithAvx2(const std::uint8_t* bytes, std::size_t blocks,
                                              ByteClasses* out) {
    const __m256i belowZero = _mm256_set1_epi8('0' - 1);
    const __m256i aboveNine = _mm256_set1_epi8('9' + 1);
    const __m256i zero = _mm256_set1_epi8('0');
    const __m256i blank = _mm256_set1_epi8(' ');
    const __m256i carriageReturn = _mm256_set1_epi8('\r');
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    for (std::size_t block = 0; block < blocks; ++block, bytes += classBlockBytes) {
        ByteClasses classes{};
        // Two 32-byte halves, the second filling bits 32 to 63.
        for (unsigned part = 0; part < 2; ++part) {
            const auto* at = bytes + 32 * part;
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
            // For the second half this reads offsets 37 to 68, five bytes past the block.
            const __m256i later = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + classLookAhead));
            const unsigned shift = 32 * part;
            // There is no byte less-than here, so the upper bound is a greater-than with its
            // operands swapped.
            classes.digit |=
                maskOf(_mm256_and_si256(_mm256_cmpgt_epi8(x, belowZero), _mm256_cmpgt_epi8(aboveNine, x)))
                << shift;
            classes.zero |= maskOf(_mm256_cmpeq_epi8(x, zero)) << shift;
            classes.blank |= maskOf(_mm256_cmpeq_epi8(x, blank)) << shift;
            classes.carriageReturn |= maskOf(_mm256_cmpeq_epi8(x, carriageReturn)) << shift;
            classes.lineFeed |= maskOf(_mm256_cmpeq_epi8(x, lineFeed)) << shift;
            classes.sameFiveOn |= maskOf(_mm256_cmpeq_epi8(x, later)) << shift;
        }
        out[block] = classes;
    }
}

}  // namespace kelvodrum

#endif
