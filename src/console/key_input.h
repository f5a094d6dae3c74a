#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console/key_decoder.h"

namespace kelvodrum {

// Where key bytes come from: the terminal's keyboard, or a script in tests.
class KeyPort {
public:
    virtual ~KeyPort() = default;
    // Reads whatever bytes are waiting, without waiting; returns how many.
    virtual std::size_t readAvailable(std::uint8_t* buffer, std::size_t size) = 0;
    // Discards whatever bytes are waiting in the terminal's own queue.
    virtual void discardWaiting() = 0;
    // A monotonic clock, for telling a lone Esc from the start of a sequence.
    virtual std::chrono::milliseconds now() = 0;
    // Pauses for the given time.
    virtual void pause(std::chrono::milliseconds duration) = 0;
};

// The keyboard queue as key texts: empty (no key), one byte, or 0 followed by
// a PC scan code for an extended key.
class KeyInput {
public:
    explicit KeyInput(KeyPort& port);

    std::string pollKey();
    bool keyPending();
    std::string waitKey();
    void flushKeys();

private:
    void look();  // moves waiting bytes through the decoder into the queue

    KeyPort& port_;
    KeyDecoder decoder_;
    std::deque<std::string> keys_;
};

}  // namespace kelvodrum
