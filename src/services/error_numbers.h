#pragma once

#include <cstdint>

namespace kelvodrum {

// The error numbers that channel, reader and memory failures raise.
namespace error {
inline constexpr std::uint8_t outOfMemory = 7;
inline constexpr std::uint8_t internal = 51;
inline constexpr std::uint8_t badChannelNumber = 52;
inline constexpr std::uint8_t fileNotFound = 53;
inline constexpr std::uint8_t badFileMode = 54;
inline constexpr std::uint8_t channelAlreadyOpen = 55;
inline constexpr std::uint8_t deviceIo = 57;
inline constexpr std::uint8_t diskFull = 61;
inline constexpr std::uint8_t inputPastEnd = 62;
inline constexpr std::uint8_t badFileName = 64;
inline constexpr std::uint8_t tooManyFiles = 67;
inline constexpr std::uint8_t deviceUnavailable = 68;
inline constexpr std::uint8_t permissionDenied = 70;
inline constexpr std::uint8_t diskNotReady = 71;
inline constexpr std::uint8_t diskMedia = 72;
inline constexpr std::uint8_t renameAcrossDisks = 74;
inline constexpr std::uint8_t pathFileAccess = 75;
inline constexpr std::uint8_t pathNotFound = 76;
inline constexpr std::uint8_t systemMemory = 241;
}  // namespace error

}  // namespace kelvodrum
