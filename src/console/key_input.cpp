/*
 * Reads key bytes from a KeyPort, feeds them to a KeyDecoder stamped with the port's clock, and
 * queues the decoded key texts. Polling only looks, and waiting sleeps on the port between looks.
 * Every public call goes through look, so keys come out in the order the port delivered their
 * bytes.
 */
#include "console/key_input.h"

#include <algorithm>
#include <array>

namespace kelvodrum {

KeyInput::KeyInput(KeyPort& port) : port_(port) {}

std::string KeyInput::pollKey() {
    look();
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

bool KeyInput::keyPending() {
    look();
    return !keys_.empty();
}

void KeyInput::awaitKey() {
    while (!keyPending()) {
        // Held bytes of a sequence are a key by the timeout at the latest
        // (a lone Esc): sleep no longer than that.
        std::optional<std::chrono::milliseconds> timeout;
        if (const auto deadline = decoder_.resolvesAt()) {
            // A deadline already passed is clamped to zero, so the wait returns at once and the
            // next look resolves the held bytes. For example, a deadline of 130 ms at now 145
            // waits 0 ms, not -15.
            timeout = std::max(*deadline - port_.now(), std::chrono::milliseconds{0});
        }
        port_.waitForInput(timeout);
    }
}

std::string KeyInput::waitKey() {
    awaitKey();
    return pollKey();
}

void KeyInput::flushKeys() {
    // The queue, the decoder and the port's own waiting bytes are all cleared, so no key typed
    // before the flush surfaces later.
    keys_.clear();
    decoder_.reset();
    port_.discardWaiting();
}

void KeyInput::look() {
    std::array<std::uint8_t, 4096> buffer;
    std::size_t count = 0;
    do {
        count = port_.readAvailable(buffer.data(), buffer.size());
        if (count > 0) {
            decoder_.feed(std::string_view(reinterpret_cast<const char*>(buffer.data()), count), port_.now());
        }
    } while (count == buffer.size());
    decoder_.take(port_.now(), keys_);
}

}  // namespace kelvodrum
