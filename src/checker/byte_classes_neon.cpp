// The byte classes with NEON, which every arm64 processor has.
#include "checker/byte_classes.h"

#if defined(__aarch64__)

#include <arm_neon.h>

namespace kelvodrum {

namespace {

// Four 16-byte comparisons (0xFF or 0 per byte) gathered into one 64-bit
// mask: each byte keeps its own bit of eight, then pairwise sums fold the
// bytes together, byte 0 of the block ending in bit 0.
std::uint64_t maskOf(uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d) {
    static const std::uint8_t bitValues[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t bits = vld1q_u8(bitValues);
    const uint8x16_t ab = vpaddq_u8(vandq_u8(a, bits), vandq_u8(b, bits));
    const uint8x16_t cd = vpaddq_u8(vandq_u8(c, bits), vandq_u8(d, bits));
    const uint8x16_t abcd = vpaddq_u8(ab, cd);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(abcd, abcd)), 0);
}

}  // namespace

void classifyWithNeon(const std::uint8_t* bytes, std::size_t blocks, ByteClasses* out) {
    const uint8x16_t zero = vdupq_n_u8('0');
    const uint8x16_t nine = vdupq_n_u8('9');
    const uint8x16_t blank = vdupq_n_u8(' ');
    const uint8x16_t carriageReturn = vdupq_n_u8('\r');
    const uint8x16_t lineFeed = vdupq_n_u8('\n');
    for (std::size_t block = 0; block < blocks; ++block, bytes += classBlockBytes) {
        uint8x16_t x[4];
        uint8x16_t later[4];
        for (unsigned part = 0; part < 4; ++part) {
            x[part] = vld1q_u8(bytes + 16 * part);
            later[part] = vld1q_u8(bytes + 16 * part + classLookAhead);
        }
        const auto mask = [&](auto compare) {
            return maskOf(compare(0), compare(1), compare(2), compare(3));
        };
        ByteClasses classes{};
        classes.digit =
            mask([&](unsigned i) { return vandq_u8(vcgeq_u8(x[i], zero), vcleq_u8(x[i], nine)); });
        classes.zero = mask([&](unsigned i) { return vceqq_u8(x[i], zero); });
        classes.blank = mask([&](unsigned i) { return vceqq_u8(x[i], blank); });
        classes.carriageReturn = mask([&](unsigned i) { return vceqq_u8(x[i], carriageReturn); });
        classes.lineFeed = mask([&](unsigned i) { return vceqq_u8(x[i], lineFeed); });
        classes.sameFiveOn = mask([&](unsigned i) { return vceqq_u8(x[i], later[i]); });
        out[block] = classes;
    }
}

}  // namespace kelvodrum

#endif
