#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvodrum {

// The keys as KeyInput gives them. A key is a text: one byte, the key's
// character in code page 437, or two bytes for an extended key, a key that
// gives no character (function, cursor and editing keys, Alt+letter): 0
// followed by the key's PC scan code (F10 is 0, 68). The empty text is no key.

// The extended keys by their scan codes. Alt+letter gives the scan code of
// the letter's key (16 to 50), which has no name here.
enum class ExtendedKey : std::uint8_t {
    ctrlAt = 3,  // Ctrl+@ (Ctrl+2), as the PC keyboard gives it
    f1 = 59,
    f2 = 60,
    f3 = 61,
    f4 = 62,
    f5 = 63,
    f6 = 64,
    f7 = 65,
    f8 = 66,
    f9 = 67,
    f10 = 68,
    home = 71,
    up = 72,
    pageUp = 73,
    left = 75,
    keypadCentre = 76,
    right = 77,
    end = 79,
    down = 80,
    pageDown = 81,
    insert = 82,
    del = 83,
    f11 = 87,
    f12 = 88,
};

// The keys that give a control character.
namespace controlKey {
inline constexpr char backspace = '\b';  // the terminal may send 127 or 8
inline constexpr char tab = '\t';
inline constexpr char enter = '\r';
inline constexpr char escape = '\x1b';
}  // namespace controlKey

// The key text of an extended key, and of a character key.
std::string keyText(ExtendedKey key);
std::string keyText(char character);

// Whether the key is an extended key, and which one; nothing for a character
// key or no key.
std::optional<ExtendedKey> extendedKeyOf(std::string_view key);
// The character of a character key; nothing for an extended key or no key.
std::optional<char> characterOf(std::string_view key);

}  // namespace kelvodrum
