#include "console/cp437_glyphs.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>

namespace kelvodrum {
namespace {

struct GlyphCase {
    int code;
    char32_t codePoint;
};

TEST(Cp437Glyphs, CodesShowTheirCodePage437Glyph) {
    const GlyphCase cases[] = {
        {0, U' '},     {1, 0x263A},   {7, 0x2022},   {10, 0x25D9},  {13, 0x266A},
        {27, 0x2190},  {32, U' '},    {65, U'A'},    {126, U'~'},   {127, 0x2302},
        {128, 0x00C7}, {176, 0x2591}, {178, 0x2593}, {179, 0x2502}, {181, 0x2561},
        {184, 0x2555}, {190, 0x255B}, {198, 0x255E}, {201, 0x2554}, {205, 0x2550},
        {212, 0x2558}, {213, 0x2552}, {224, 0x03B1}, {248, 0x00B0}, {255, 0x00A0},
    };
    for (const GlyphCase& c : cases) {
        EXPECT_EQ(cp437CodePoint(static_cast<std::uint8_t>(c.code)), c.codePoint) << "code " << c.code;
    }
}

// Decodes one UTF-8 character that must fill the whole text; 0 when it does not.
char32_t decodeWhole(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() == 1 && byte(0) < 0x80) return byte(0);
    const auto continuation = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
    if (bytes.size() == 2 && (byte(0) & 0xE0) == 0xC0 && continuation(1)) {
        const char32_t c = (char32_t{byte(0)} & 0x1F) << 6 | (byte(1) & 0x3F);
        return c >= 0x80 ? c : 0;
    }
    if (bytes.size() == 3 && (byte(0) & 0xF0) == 0xE0 && continuation(1) && continuation(2)) {
        const char32_t c =
            (char32_t{byte(0)} & 0x0F) << 12 | (char32_t{byte(1)} & 0x3F) << 6 | (byte(2) & 0x3F);
        return c >= 0x800 ? c : 0;
    }
    return 0;
}

TEST(Cp437Glyphs, EveryCodeIsOneCellOfValidUtf8AndNoControlCode) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        const char32_t decoded = decodeWhole(cp437Utf8(byte));
        EXPECT_EQ(decoded, cp437CodePoint(byte)) << "code " << code;
        EXPECT_EQ(::wcwidth(static_cast<wchar_t>(decoded)), 1) << "code " << code;
    }
}

}  // namespace
}  // namespace kelvodrum
