/*
 * Lists, once per process, the classifiers this processor can run, always starting with the
 * portable one, and hands out the last as the fastest. The portable one sets each mask bit byte by
 * byte.
 */
#include "checker/byte_classes.h"

#include <array>

namespace kelvodrum {

std::span<const NamedClassifier> availableClassifiers() {
    // Built on the first call only. Three places are enough: x86-64 adds at most two ways, arm64
    // one.
    static const auto found = [] {
        std::array<NamedClassifier, 3> ways{};
        std::size_t count = 0;
        ways[count++] = {"portable", &classifyPortably};
#if defined(__x86_64__)
        ways[count++] = {"sse2", &classifyWithSse2};
        // AVX2 is asked of the processor at run time; SSE2 needs no check on x86-64.
        if (__builtin_cpu_supports("avx2")) ways[count++] = {"avx2", &classifyWithAvx2};
#endif
#if defined(__aarch64__)
        ways[count++] = {"neon", &classifyWithNeon};
#endif
        return std::pair{ways, count};
    }();
    return std::span<const NamedClassifier>(found.first.data(), found.second);
}

ByteClassifier fastestClassifier() {
    static const ByteClassifier fastest = availableClassifiers().back().classify;
    return fastest;
}

void classifyPortably(const std::uint8_t* bytes, std::size_t blocks, ByteClasses* out) {
    for (std::size_t block = 0; block < blocks; ++block, bytes += classBlockBytes) {
        ByteClasses classes{};
        for (unsigned i = 0; i < classBlockBytes; ++i) {
            const std::uint8_t byte = bytes[i];
            const auto bit = [i](bool set) { return static_cast<std::uint64_t>(set) << i; };
            // Bytes below '0' wrap round to 208 or more, so one comparison covers '0' to '9'.
            classes.digit |= bit(static_cast<std::uint8_t>(byte - '0') <= 9);
            classes.zero |= bit(byte == '0');
            classes.blank |= bit(byte == ' ');
            classes.carriageReturn |= bit(byte == '\r');
            classes.lineFeed |= bit(byte == '\n');
            // Reaches five bytes past this block, into the next one or past the last.
            classes.sameFiveOn |= bit(byte == bytes[i + classLookAhead]);
        }
        out[block] = classes;
    }
}

}  // namespace kelvodrum
