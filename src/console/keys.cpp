/*
 * Converts between key texts and their parts. An extended key is a zero byte and its scan code,
 * and a character key is one byte.
 */
#include "console/keys.h"

namespace kelvodrum {

std::string keyText(ExtendedKey key) { return std::string{'\0', static_cast<char>(key)}; }

std::string keyText(char character) { return std::string(1, character); }

std::optional<ExtendedKey> extendedKeyOf(std::string_view key) {
    if (key.size() != 2 || key[0] != '\0') return std::nullopt;
    // Any second byte is accepted, including Alt+letter codes that have no named enumerator.
    return static_cast<ExtendedKey>(static_cast<std::uint8_t>(key[1]));
}

std::optional<char> characterOf(std::string_view key) {
    if (key.size() != 1) return std::nullopt;
    return key[0];
}

}  // namespace kelvodrum
