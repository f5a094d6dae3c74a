#include "console/keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "console/key_decoder.h"

namespace kelvodrum {
namespace {

// The key the decoder gives for the bytes a terminal sends.
std::string decoded(const std::string& bytes) {
    KeyDecoder decoder;
    std::deque<std::string> keys;
    decoder.feed(bytes, std::chrono::milliseconds{0});
    decoder.take(KeyDecoder::sequenceTimeout, keys);
    return keys.size() == 1 ? keys.front() : "(" + std::to_string(keys.size()) + " keys)";
}

TEST(KeysTest, NamedKeysAreWhatTheDecoderGives) {
    const struct {
        std::string bytes;
        std::string key;
    } cases[] = {
        {"\x1b[21~", keyText(ExtendedKey::f10)},  {"\x1bOP", keyText(ExtendedKey::f1)},
        {"\x1b[24~", keyText(ExtendedKey::f12)},  {"\x1b[A", keyText(ExtendedKey::up)},
        {"\x1b[D", keyText(ExtendedKey::left)},   {"\x1b[1~", keyText(ExtendedKey::home)},
        {"\x1b[4~", keyText(ExtendedKey::end)},   {"\x1b[3~", keyText(ExtendedKey::del)},
        {"\r", keyText(controlKey::enter)},       {"\x7f", keyText(controlKey::backspace)},
        {"\x08", keyText(controlKey::backspace)}, {"\x1b", keyText(controlKey::escape)},
    };
    for (const auto& c : cases) EXPECT_EQ(decoded(c.bytes), c.key) << testing::PrintToString(c.bytes);
    // F10 is 0 and scan code 68, the form a PC keyboard gives.
    EXPECT_EQ(keyText(ExtendedKey::f10), std::string("\0D", 2));
}

TEST(KeysTest, AKeyIsACharacterOrAnExtendedKeyOrNothing) {
    EXPECT_EQ(extendedKeyOf(keyText(ExtendedKey::f10)), ExtendedKey::f10);
    EXPECT_EQ(characterOf(keyText(ExtendedKey::f10)), std::nullopt);
    EXPECT_EQ(characterOf("n"), 'n');
    EXPECT_EQ(extendedKeyOf("n"), std::nullopt);
    EXPECT_EQ(characterOf(std::string(1, '\0')), '\0');
    EXPECT_EQ(extendedKeyOf(""), std::nullopt);
    EXPECT_EQ(characterOf(""), std::nullopt);
    // Alt+C: the scan code of the C key, which has no name of its own.
    const auto altC =
        extendedKeyOf(decoded("\x1b"
                              "c"));
    ASSERT_TRUE(altC);
    EXPECT_EQ(static_cast<int>(*altC), 46);
}

}  // namespace
}  // namespace kelvodrum
