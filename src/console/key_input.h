#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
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
    // Sleeps until the keyboard has bytes to read, something else needs the
    // program (the terminal was resized, or the program continued after a
    // stop), or the timeout has passed; with no timeout, for as long as that
    // takes. May return early; the caller looks again.
    virtual void waitForInput(std::optional<std::chrono::milliseconds> timeout) = 0;
};

// The keyboard queue as key texts: empty (no key), one byte, or 0 followed by
// a PC scan code for an extended key.
//
// pollKey and keyPending only look: they never wait. A wait for a key sleeps
// in the kernel until a byte arrives (or a lone Esc's deadline passes), so a
// waiting program costs nothing and is answered the moment the key comes.
class KeyInput {
public:
    explicit KeyInput(KeyPort& port);

    std::string pollKey();
    bool keyPending();
    // Waits until a key is there and leaves it waiting.
    void awaitKey();
    // Waits until a key is there and takes it.
    std::string waitKey();
    void flushKeys();

private:
    void look();  // moves waiting bytes through the decoder into the queue

    KeyPort& port_;
    KeyDecoder decoder_;
    std::deque<std::string> keys_;
};

}  // namespace kelvodrum
