#include "checker/output_file_reader.h"

#include <array>

#include "checker/number_field.h"
#include "services/error_trap.h"
#include "services/file_channels.h"

namespace kelvodrum {

namespace {

constexpr int noByte = -1;
constexpr int ctrlZ = 0x1A;
constexpr int tab = 0x09;
constexpr int lineFeed = 0x0A;
constexpr int carriageReturn = 0x0D;
constexpr int blank = 0x20;
constexpr int comma = 0x2C;
// The most digits a field taken straight from the buffer holds: nine digits
// always fit a signed 32-bit value.
constexpr int plainDigitLimit = 9;

// After a field: blanks, tabs and line feeds, then one comma, or a carriage
// return together with one line feed right after it.
void skipDelimiter(InputChannel& channel, ErrorTrap& trap) {
    int byte = channel.peekByte(trap);
    while (byte == blank || byte == tab || byte == lineFeed) {
        channel.skipByte();
        byte = channel.peekByte(trap);
    }
    if (byte == comma) {
        channel.skipByte();
    } else if (byte == carriageReturn) {
        channel.skipByte();
        if (channel.peekByte(trap) == lineFeed) channel.skipByte();
    }
}

// The characters collected for one field.
struct FieldText {
    std::array<char, fieldCharacterLimit> bytes;
    std::size_t length = 0;
    std::string_view view() const { return {bytes.data(), length}; }
};

// Collects the next field and consumes the delimiter after it. Gives false,
// having raised 62, when the field would begin where no byte is left or at a
// Ctrl+Z.
bool collectField(InputChannel& channel, ErrorTrap& trap, FieldText& text) {
    int byte = channel.peekByte(trap);
    while (byte == blank) {
        channel.skipByte();
        byte = channel.peekByte(trap);
    }
    if (byte == noByte || byte == ctrlZ) {
        trap.raiseError(error::inputPastEnd);
        return false;
    }

    // Counted in a local, which the byte stores into the text cannot touch.
    std::size_t length = 0;
    bool delimited = true;
    while (length < text.bytes.size()) {
        // Every byte with a meaning of its own lies at or below the comma.
        if (byte > comma) {
            channel.skipByte();
            text.bytes[length++] = static_cast<char>(byte);
            byte = channel.peekByte(trap);
            continue;
        }
        if (byte == comma || byte == blank || byte == carriageReturn) break;
        if (byte == noByte || byte == ctrlZ) {
            delimited = false;
            break;
        }
        channel.skipByte();
        if (byte != tab && byte != lineFeed) text.bytes[length++] = static_cast<char>(byte);
        byte = channel.peekByte(trap);
    }
    text.length = length;
    if (delimited) skipDelimiter(channel, trap);
    return true;
}

// The common field, taken straight from the buffer: one to nine digits ended
// by a blank, a CR or a comma, and the delimiter after it, all inside the
// block. Its value is the digits' own, which needs no conversion. Gives false,
// consuming nothing, for any other field, which the general path then reads.
// No byte here can raise an error: errors come only from reading a block and
// from a field that begins where the file has ended.
bool takePlainField(InputChannel& channel, std::int32_t& value) {
    const std::uint8_t* next = channel.unreadBytes();
    const std::uint8_t* const first = next;
    const std::uint8_t* const end = channel.bufferEnd();
    // The 0 after the block stops each loop at its end; a tenth digit stops
    // the digit loop too, so that a long run of digits is not scanned again
    // from every field the general path cuts out of it.
    std::uint32_t digits = 0;
    for (std::uint32_t digit; (digit = static_cast<std::uint32_t>(*next) - '0') <= 9; ++next) {
        if (next - first == plainDigitLimit) return false;
        digits = digits * 10 + digit;
    }
    if (next == first || next == end) return false;

    // The delimiter step, which begins at the byte that ended the digits.
    const std::uint8_t ending = *next;
    if (ending == blank) {
        while (*next == blank || *next == tab || *next == lineFeed) ++next;
        if (next == end) return false;
    } else if (ending != comma && ending != carriageReturn) {
        return false;
    }
    if (*next == comma) {
        ++next;
    } else if (*next == carriageReturn) {
        ++next;
        if (next == end) return false;
        if (*next == lineFeed) ++next;
    }
    channel.consumeUpTo(next);
    value = static_cast<std::int32_t>(digits);
    return true;
}

// A field that takePlainField leaves, as a list element stores it. Its own
// function, so that the common path around it stays small.
[[gnu::noinline]] std::int32_t readStoredFieldSlowly(InputChannel& channel, ErrorTrap& trap) {
    return toInt32(readNumberField(channel, trap));
}

// The next field as a list element stores it: toInt32 of its value.
std::int32_t readStoredField(InputChannel& channel, ErrorTrap& trap) {
    std::int32_t value = 0;
    if (takePlainField(channel, value)) return value;
    return readStoredFieldSlowly(channel, trap);
}

}  // namespace

ExtendedReal readNumberField(InputChannel& channel, ErrorTrap& trap) {
    FieldText text;
    if (!collectField(channel, trap, text)) return ExtendedReal();
    return fieldValue(text.view());
}

bool atEnd(InputChannel& channel, ErrorTrap& trap) {
    const int byte = channel.peekByte(trap);
    return byte == noByte || byte == ctrlZ;
}

std::int32_t readOutputFile(RunPass& pass, std::string_view fileToCheck, EntrySink& sink) {
    FileChannels& channels = pass.channels();
    ErrorTrap& trap = pass.trap();
    InputChannel* channel = nullptr;
    pass([&] {
        channels.openInput(fileToCheckChannel, fileToCheck);
        if (!trap.pending()) channel = channels.inputChannel(fileToCheckChannel);
    });
    if (channel == nullptr) return 0;

    std::int32_t entryCount = 0;
    while (!atEnd(*channel, trap)) {
        // The end-of-file test reads the next block, which can fail.
        pass.test();
        bool counted = false;
        pass([&] {
            counted = entryCountCanGrow(entryCount);
            if (counted) {
                ++entryCount;
            } else {
                trap.raiseError(error::outOfMemory);
            }
        });
        pass([&] {
            // Both fields are read before the test, even when the first fails.
            const std::int32_t date = readStoredField(*channel, trap);
            const std::int32_t pick3 = readStoredField(*channel, trap);
            if (counted && !sink.take(entryCount, Entry{date, pick3})) trap.raiseError(error::outOfMemory);
        });
        if (pass.abandoned()) return entryCount;
    }
    pass([&] { channels.closeChannel(fileToCheckChannel); });
    return entryCount;
}

}  // namespace kelvodrum
