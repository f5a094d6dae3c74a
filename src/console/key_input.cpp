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

std::string toUpper(std::string_view text) {
    std::string upper(text);
    for (char& byte : upper) {
        const auto code = static_cast<unsigned char>(byte);
        unsigned char capital = code;
        if (code >= 'a' && code <= 'z') {
            capital = static_cast<unsigned char>(code - 'a' + 'A');
        } else {
            switch (code) {
                case 132:  // a with diaeresis
                    capital = 142;
                    break;
                case 148:  // o with diaeresis
                    capital = 153;
                    break;
                case 129:  // u with diaeresis
                    capital = 154;
                    break;
                case 130:  // e with acute
                    capital = 144;
                    break;
                case 164:  // n with tilde
                    capital = 165;
                    break;
                case 134:  // a with ring
                    capital = 143;
                    break;
                case 135:  // c with cedilla
                    capital = 128;
                    break;
                default:
                    break;
            }
        }
        byte = static_cast<char>(capital);
    }
    return upper;
}

}  // namespace kelvodrum
