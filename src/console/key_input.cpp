#include "console/key_input.h"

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

std::string KeyInput::waitKey() {
    for (;;) {
        port_.pause(std::chrono::milliseconds{1});
        std::string key = pollKey();
        if (!key.empty()) return key;
    }
}

void KeyInput::flushKeys() {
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
