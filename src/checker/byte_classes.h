#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvodrum {

// The bytes of a regular line sorted into classes, 64 bytes at a time: bit i
// of each mask stands for byte i of the block.
struct ByteClasses {
    std::uint64_t digit;
    std::uint64_t zero;  // the digit 0
    std::uint64_t blank;
    std::uint64_t carriageReturn;
    std::uint64_t lineFeed;
    // Byte i equals byte i + 5, which may lie in the next block.
    std::uint64_t sameFiveOn;
};

inline constexpr std::size_t classBlockBytes = 64;
// How far past its blocks a classifier reads.
inline constexpr std::size_t classLookAhead = 5;

// Sorts `blocks` blocks of 64 bytes from `bytes` on into `out`; reads up to
// classLookAhead bytes past the last block.
using ByteClassifier = void (*)(const std::uint8_t* bytes, std::size_t blocks, ByteClasses* out);

// One way of sorting, by the instructions it needs.
struct NamedClassifier {
    const char* name;
    ByteClassifier classify;
};

// The ways this processor can run, the plain one first and the fastest last.
std::span<const NamedClassifier> availableClassifiers();
// The fastest of them, chosen once.
ByteClassifier fastestClassifier();

// Byte by byte in plain C++: every processor, every byte order.
void classifyPortably(const std::uint8_t* bytes, std::size_t blocks, ByteClasses* out);
#if defined(__x86_64__)
// SSE2, which every amd64 processor has.
void classifyWithSse2(const std::uint8_t* bytes, std::size_t blocks, ByteClasses* out);
// AVX2, for the processors that have it.
void classifyWithAvx2(const std::uint8_t* bytes, std::size_t blocks, ByteClasses* out);
#endif
#if defined(__aarch64__)
// NEON, which every arm64 processor has.
void classifyWithNeon(const std::uint8_t* bytes, std::size_t blocks, ByteClasses* out);
#endif

}  // namespace kelvodrum
