#include "console/key_decoder.h"

#include <cstdint>
#include <optional>

#include "console/cp437_glyphs.h"
#include "console/keys.h"

namespace kelvodrum {
namespace {

constexpr unsigned char escape = 0x1b;

// An extended key by its scan code, for Alt+letter, whose codes have no name.
std::string extendedKey(unsigned char scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }
std::string extendedKey(ExtendedKey key) { return keyText(key); }
// F1 to F12 by their number.
std::string functionKey(int number) {
    if (number >= 11) return keyText(number == 11 ? ExtendedKey::f11 : ExtendedKey::f12);
    return extendedKey(static_cast<unsigned char>(static_cast<int>(ExtendedKey::f1) + number - 1));
}
std::string characterKey(unsigned char code) { return std::string(1, static_cast<char>(code)); }

// A typed character outside ASCII becomes its code page 437 code; only codes
// 128 to 255 are considered, so no typed character can pose as a control key.
std::optional<unsigned char> codePage437Code(char32_t character) {
    for (unsigned code = 128; code <= 255; ++code) {
        if (cp437CodePoint(static_cast<std::uint8_t>(code)) == character)
            return static_cast<unsigned char>(code);
    }
    return std::nullopt;
}

// The scan code of a letter key, for Alt+letter.
unsigned char letterScanCode(unsigned char letter) {
    static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static constexpr unsigned char firstScan[] = {16, 30, 44};
    const char lower = static_cast<char>(letter | 0x20);
    for (std::size_t row = 0; row < 3; ++row) {
        const std::size_t at = rows[row].find(lower);
        if (at != std::string_view::npos) return static_cast<unsigned char>(firstScan[row] + at);
    }
    return 0;
}

bool isLetter(unsigned char byte) { return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z'; }

// One step of decoding at the start of the pending bytes.
struct Step {
    enum class Kind { incomplete, done };
    Kind kind = Kind::done;
    std::size_t consumed = 0;
    std::string key;  // empty: the bytes consumed give no key
};

Step incomplete() { return {Step::Kind::incomplete, 0, {}}; }
Step done(std::size_t consumed, std::string key = {}) { return {Step::Kind::done, consumed, std::move(key)}; }

// A key number of the "ESC [ n ~" family (VT220, xterm, rxvt, Linux console).
std::string tildeKey(int number) {
    switch (number) {
        case 1:
        case 7:
            return extendedKey(ExtendedKey::home);
        case 2:
            return extendedKey(ExtendedKey::insert);
        case 3:
            return extendedKey(ExtendedKey::del);
        case 4:
        case 8:
            return extendedKey(ExtendedKey::end);
        case 5:
            return extendedKey(ExtendedKey::pageUp);
        case 6:
            return extendedKey(ExtendedKey::pageDown);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return functionKey(number - 10);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return functionKey(number - 11);
        case 23:
            return extendedKey(ExtendedKey::f11);
        case 24:
            return extendedKey(ExtendedKey::f12);
        default:
            // 25 and up are F13 and beyond (rxvt sends them for Shift+F3 and
            // later), 200 and 201 the paste markers: no key.
            return {};
    }
}

// Keys named by the final letter of a CSI or SS3 sequence.
std::string letterFinalKey(unsigned char final) {
    switch (final) {
        case 'A':
        case 'a':  // rxvt: Shift (after CSI) or Ctrl (after SS3) with an arrow
            return extendedKey(ExtendedKey::up);
        case 'B':
        case 'b':
            return extendedKey(ExtendedKey::down);
        case 'C':
        case 'c':
            return extendedKey(ExtendedKey::right);
        case 'D':
        case 'd':
            return extendedKey(ExtendedKey::left);
        case 'H':
            return extendedKey(ExtendedKey::home);
        case 'F':
            return extendedKey(ExtendedKey::end);
        case 'E':
        case 'G':  // the keypad's centre key without Num Lock
            return extendedKey(ExtendedKey::keypadCentre);
        case 'P':
            return extendedKey(ExtendedKey::f1);
        case 'Q':
            return extendedKey(ExtendedKey::f2);
        case 'S':
            return extendedKey(ExtendedKey::f4);
        case 'Z':  // Shift+Tab gives the Tab character
            return characterKey(controlKey::tab);
        default:
            return {};
    }
}

// The keypad in application mode (SS3 followed by a letter).
std::string keypadKey(unsigned char final) {
    if (final >= 'p' && final <= 'y') return characterKey(static_cast<unsigned char>('0' + final - 'p'));
    switch (final) {
        case 'M':
            return characterKey(controlKey::enter);
        case 'j':
            return characterKey('*');
        case 'k':
            return characterKey('+');
        case 'l':
            return characterKey(',');
        case 'm':
            return characterKey('-');
        case 'n':
            return characterKey('.');
        case 'o':
            return characterKey('/');
        case 'X':
            return characterKey('=');
        default:
            return {};
    }
}

bool isParameterByte(unsigned char byte) { return byte >= 0x30 && byte <= 0x3f; }
bool isIntermediateByte(unsigned char byte) { return byte >= 0x20 && byte <= 0x2f; }
bool isFinalByte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7e; }

// The first number of a parameter list ("15;2" gives 15), or -1 when the list
// is empty or starts with something else.
int firstParameter(std::string_view parameters) {
    int value = -1;
    for (const char byte : parameters) {
        if (byte < '0' || byte > '9') break;
        value = (value < 0 ? 0 : value) * 10 + (byte - '0');
        if (value > 9999) return -1;
    }
    return value;
}

bool isPrivateParameterList(std::string_view parameters) {
    return !parameters.empty() &&
           (parameters[0] == '<' || parameters[0] == '=' || parameters[0] == '>' || parameters[0] == '?');
}

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char byte : text) {
        if (byte < '0' || byte > '9') return false;
    }
    return true;
}

std::string csiKey(std::string_view parameters, unsigned char final) {
    if (isPrivateParameterList(parameters)) return {};  // mouse reports, device replies
    switch (final) {
        case '~':
        case '$':  // rxvt: the same keys with Shift, Ctrl, or both
        case '^':
        case '@':
            return tildeKey(firstParameter(parameters));
        case 'R':
            // A cursor position report; xterm's Ctrl/Shift+F3 has the same
            // form and is given up so that a report never becomes a key.
            return {};
        default:
            return letterFinalKey(final);
    }
}

// ESC [ ... : CSI sequences, the Linux console's ESC [ [ A to E, X10 mouse.
Step decodeCsi(std::string_view bytes, bool timedOut) {
    constexpr std::size_t start = 2;
    if (bytes.size() <= start) return timedOut ? done(bytes.size()) : incomplete();
    const auto first = static_cast<unsigned char>(bytes[start]);
    if (first == '[') {  // Linux console F1 to F5
        if (bytes.size() <= start + 1) return timedOut ? done(bytes.size()) : incomplete();
        const auto letter = static_cast<unsigned char>(bytes[start + 1]);
        if (letter >= 'A' && letter <= 'E') return done(start + 2, functionKey(letter - 'A' + 1));
        return done(start + 2);
    }
    if (first == 'M') {  // X10 mouse report: three raw bytes follow
        constexpr std::size_t length = start + 4;
        if (bytes.size() < length) return timedOut ? done(bytes.size()) : incomplete();
        return done(length);
    }
    std::size_t at = start;
    while (at < bytes.size() && isParameterByte(static_cast<unsigned char>(bytes[at]))) ++at;
    const std::string_view parameters = bytes.substr(start, at - start);
    if (at < bytes.size() && bytes[at] == '$' && allDigits(parameters)) {
        return done(at + 1, csiKey(parameters, '$'));
    }
    // Intermediate bytes. A parameter byte among them breaks the grammar: the
    // sequence is malformed, runs on to its final byte all the same, and gives
    // no key.
    bool malformed = false;
    for (; at < bytes.size(); ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (isParameterByte(byte)) {
            malformed = true;
        } else if (!isIntermediateByte(byte)) {
            break;
        }
    }
    if (at == bytes.size()) return timedOut ? done(bytes.size()) : incomplete();
    const auto final = static_cast<unsigned char>(bytes[at]);
    if (!isFinalByte(final)) return done(at);  // broken off: the byte starts something new
    return done(at + 1, malformed ? std::string{} : csiKey(parameters, final));
}

// ESC O ... : SS3 sequences, with an optional modifier ("ESC O 5 P").
Step decodeSs3(std::string_view bytes, bool timedOut) {
    constexpr std::size_t start = 2;
    std::size_t at = start;
    while (at < bytes.size() && isParameterByte(static_cast<unsigned char>(bytes[at]))) ++at;
    if (at == bytes.size()) return timedOut ? done(bytes.size()) : incomplete();
    const auto final = static_cast<unsigned char>(bytes[at]);
    if (!isFinalByte(final)) return done(at);
    std::string key = keypadKey(final);
    if (key.empty()) key = final == 'R' ? extendedKey(ExtendedKey::f3) : letterFinalKey(final);
    return done(at + 1, std::move(key));
}

// ESC ] (OSC), ESC P (DCS), ESC _ (APC), ESC ^ (PM): a string ended by
// ESC \ or BEL.
Step decodeControlString(std::string_view bytes, bool timedOut) {
    for (std::size_t at = 2; at < bytes.size(); ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == 0x07) return done(at + 1);
        if (byte == escape) {
            if (at + 1 == bytes.size()) break;
            return bytes[at + 1] == '\\' ? done(at + 2) : done(at);
        }
    }
    return timedOut ? done(bytes.size()) : incomplete();
}

// What follows ESC P in a device control string the terminal sends back;
// anything else after ESC P is Alt+P followed by a key.
bool startsDeviceControlString(unsigned char byte) {
    return (byte >= '0' && byte <= '9') || byte == '>' || byte == '!' || byte == '=' || byte == '+' ||
           byte == '$' || byte == '|';
}

Step decodeKey(std::string_view bytes, bool timedOut);

// A key typed with Alt, sent as ESC and the key's own bytes: Alt+letter is the
// letter key's scan code; with any other key Alt changes nothing.
Step decodeAltKey(std::string_view bytes, bool timedOut) {
    Step inner = decodeKey(bytes.substr(1), timedOut);
    if (inner.kind == Step::Kind::incomplete) return inner;
    inner.consumed += 1;
    if (inner.key.size() == 1 && isLetter(static_cast<unsigned char>(inner.key[0]))) {
        inner.key = extendedKey(letterScanCode(static_cast<unsigned char>(inner.key[0])));
    }
    return inner;
}

Step decodeEscape(std::string_view bytes, bool timedOut, bool afterAlt) {
    if (bytes.size() == 1) return timedOut ? done(1, characterKey(controlKey::escape)) : incomplete();
    const auto second = static_cast<unsigned char>(bytes[1]);
    // ESC and a sequence opener with nothing after it in time: Alt and that key.
    const bool openerAlone = bytes.size() == 2 && timedOut;
    switch (second) {
        case '[':
            return openerAlone ? decodeAltKey(bytes, timedOut) : decodeCsi(bytes, timedOut);
        case 'O':
            return openerAlone ? decodeAltKey(bytes, timedOut) : decodeSs3(bytes, timedOut);
        case ']':
        case '_':
        case '^':
            return openerAlone ? decodeAltKey(bytes, timedOut) : decodeControlString(bytes, timedOut);
        case 'P':
            if (bytes.size() == 2) return timedOut ? decodeAltKey(bytes, timedOut) : incomplete();
            if (startsDeviceControlString(static_cast<unsigned char>(bytes[2]))) {
                return decodeControlString(bytes, timedOut);
            }
            return decodeAltKey(bytes, timedOut);
        case escape:
            // Alt+Esc, or Alt with a key that sends a sequence (rxvt's
            // Alt+arrow is ESC ESC [ A); a third ESC starts a new key.
            if (afterAlt) return done(1, characterKey(controlKey::escape));
            {
                Step inner = decodeEscape(bytes.substr(1), timedOut, true);
                if (inner.kind == Step::Kind::done) inner.consumed += 1;
                return inner;
            }
        default:
            return decodeAltKey(bytes, timedOut);
    }
}

// A UTF-8 encoded character; malformed bytes are dropped one at a time.
Step decodeUtf8(std::string_view bytes, bool timedOut) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    char32_t character = 0;
    unsigned char lowest = 0x80;  // the range allowed for the second byte
    unsigned char highest = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        character = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        character = lead & 0x0f;
        if (lead == 0xe0) lowest = 0xa0;   // no overlong forms
        if (lead == 0xed) highest = 0x9f;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        character = lead & 0x07;
        if (lead == 0xf0) lowest = 0x90;
        if (lead == 0xf4) highest = 0x8f;
    } else {
        return done(1);
    }
    for (std::size_t at = 1; at < length; ++at) {
        if (at == bytes.size()) return timedOut ? done(at) : incomplete();
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const bool fits = at == 1 ? byte >= lowest && byte <= highest : byte >= 0x80 && byte <= 0xbf;
        if (!fits) return done(at);
        character = (character << 6) | (byte & 0x3f);
    }
    const std::optional<unsigned char> code = codePage437Code(character);
    return done(length, code ? characterKey(*code) : std::string{});
}

Step decodeKey(std::string_view bytes, bool timedOut) {
    const auto byte = static_cast<unsigned char>(bytes[0]);
    if (byte == escape) return decodeEscape(bytes, timedOut, false);
    if (byte >= 0x80) return decodeUtf8(bytes, timedOut);
    if (byte == 0x7f || byte == 0x08) return done(1, characterKey(controlKey::backspace));  // Backspace
    if (byte == 0x00)
        return done(1, extendedKey(ExtendedKey::ctrlAt));  // Ctrl+@, as the PC keyboard gives it
    return done(1, characterKey(byte));
}

// A runaway sequence keeps only its opener and one byte that leaves the
// decoder where the whole sequence had left it, so that it ends where it would
// have ended: for a CSI whether its parameters are all digits so far (rxvt's
// '$' ends only those), for an SS3 that its parameters have begun, for a
// control string (OSC, DCS, APC, PM) that it has begun, and whether its last
// byte is the ESC that may start its terminator. An Alt prefix changes neither.
std::string runawayRemainder(std::string_view pending) {
    const std::size_t opener = static_cast<unsigned char>(pending[1]) == escape ? 2 : 1;
    const std::string_view after = pending.substr(opener + 1);
    switch (pending[opener]) {
        case '[':
            return allDigits(after) ? "\x1b[1" : "\x1b[?";
        case 'O':
            return "\x1bO1";
        default: {
            std::string remainder = "\x1b]0";
            if (static_cast<unsigned char>(pending.back()) == escape) remainder += '\x1b';
            return remainder;
        }
    }
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::chrono::milliseconds now) {
    if (bytes.empty()) return;
    resolveIfTimedOut(now);
    pending_.append(bytes);
    lastArrival_ = now;
    decode(false);
}

void KeyDecoder::take(std::chrono::milliseconds now, std::deque<std::string>& keys) {
    resolveIfTimedOut(now);
    while (!ready_.empty()) {
        keys.push_back(std::move(ready_.front()));
        ready_.pop_front();
    }
}

void KeyDecoder::reset() {
    pending_.clear();
    ready_.clear();
    runawayHeld_ = false;
}

void KeyDecoder::resolveIfTimedOut(std::chrono::milliseconds now) {
    if (!pending_.empty() && now - lastArrival_ >= sequenceTimeout) decode(true);
}

void KeyDecoder::decode(bool timedOut) {
    std::size_t at = 0;
    while (at < pending_.size()) {
        const Step step = decodeKey(std::string_view(pending_).substr(at), timedOut);
        if (step.kind == Step::Kind::incomplete) break;
        // A sequence too long to be a key gives none, whether it came whole or
        // was cut down to its remainder while it arrived.
        const bool runaway = runawayHeld_ || step.consumed > maxSequenceLength;
        runawayHeld_ = false;
        if (!step.key.empty() && !runaway) ready_.push_back(step.key);
        at += step.consumed;
    }
    pending_.erase(0, at);
    if (pending_.size() > maxSequenceLength) {
        pending_ = runawayRemainder(pending_);
        runawayHeld_ = true;
    }
}

}  // namespace kelvodrum
