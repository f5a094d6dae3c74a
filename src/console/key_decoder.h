#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace kelvodrum {

// Turns the bytes a terminal sends for key presses into key texts: one byte
// (the character, in code page 437), or 0 followed by a PC scan code for a key
// that gives no character (F1 to F12, cursor and editing keys, Alt+letter).
//
// Knows the xterm, VT220, rxvt, tmux/screen and Linux console forms. Anything
// else the terminal reports (other control sequences, mouse, focus, paste
// markers, cursor position reports) is consumed whole and gives no key, and so
// is a malformed control sequence (a parameter byte after an intermediate
// byte): it runs on to its final byte. The keys never depend on how the reads
// split the bytes, as long as each read follows the one before it within the
// sequence timeout.
//
// No I/O: the caller feeds bytes with the time they arrived and takes the
// keys, so a lone Esc can be told from the start of a sequence by time alone.
class KeyDecoder {
public:
    // A partial sequence with no new byte for this long is complete as it is
    // (a lone Esc is then the Esc key).
    static constexpr std::chrono::milliseconds sequenceTimeout{30};
    // A sequence longer than this is a runaway: its bytes are dropped as they
    // come, only enough state is kept to find where it ends, and it gives no
    // key, however the reads split it.
    static constexpr std::size_t maxSequenceLength = 64;

    void feed(std::string_view bytes, std::chrono::milliseconds now);
    // Moves every key decoded so far, in order, onto the end of keys.
    void take(std::chrono::milliseconds now, std::deque<std::string>& keys);
    // Forgets every byte and key not taken yet.
    void reset();
    // When the bytes held become keys by the timeout alone, or nullopt when no
    // byte is held: the latest moment a reader has to look again.
    std::optional<std::chrono::milliseconds> resolvesAt() const {
        if (pending_.empty()) return std::nullopt;
        return lastArrival_ + sequenceTimeout;
    }

protected:
    // Bytes of a sequence not complete yet; never more than maxSequenceLength,
    // which a derived type may check.
    std::string pending_;

private:
    void decode(bool timedOut);
    void resolveIfTimedOut(std::chrono::milliseconds now);

    // pending_ holds what is left of a runaway sequence: its key is dropped.
    bool runawayHeld_ = false;
    std::chrono::milliseconds lastArrival_{0};
    std::deque<std::string> ready_;
};

}  // namespace kelvodrum
