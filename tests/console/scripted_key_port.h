#pragma once

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "console/key_input.h"

namespace kelvodrum::testing {

// A keyboard that plays back bytes at given times on a clock that moves only
// when the code under test waits: a wait ends when the next bytes arrive or
// its timeout passes, whichever comes first.
class ScriptedKeyPort final : public KeyPort {
public:
    using milliseconds = std::chrono::milliseconds;

    // The bytes become readable once the clock has reached the given time,
    // after any that come earlier or at the same time.
    void arrive(milliseconds at, std::string bytes) {
        const auto later = std::find_if(script_.begin(), script_.end(),
                                        [at](const auto& entry) { return entry.first > at; });
        script_.emplace(later, at, std::move(bytes));
    }
    // The bytes are readable now.
    void type(std::string bytes) { arrive(clock, std::move(bytes)); }

    std::size_t readAvailable(std::uint8_t* buffer, std::size_t size) override {
        if (onRead) onRead();
        std::size_t count = 0;
        while (count < size && !script_.empty() && script_.front().first <= clock) {
            std::string& bytes = script_.front().second;
            const std::size_t part = std::min(size - count, bytes.size());
            std::memcpy(buffer + count, bytes.data(), part);
            count += part;
            bytes.erase(0, part);
            if (bytes.empty()) script_.pop_front();
        }
        return count;
    }

    void discardWaiting() override {
        ++discards;
        while (!script_.empty() && script_.front().first <= clock) script_.pop_front();
    }

    milliseconds now() override { return clock; }

    void waitForInput(std::optional<milliseconds> timeout) override {
        ++waits;
        std::optional<milliseconds> until;
        if (timeout) until = clock + *timeout;
        if (!script_.empty() && (!until || script_.front().first < *until)) until = script_.front().first;
        // A wait that nothing ends would hang the test; end it as a failure.
        if (!until || waits > waitLimit) throw std::runtime_error("waited for a key that never came");
        clock = std::max(clock, *until);
        if (onWait) onWait();
    }

    bool waiting() const { return !script_.empty(); }

    milliseconds clock{1000};
    int waits = 0;
    int discards = 0;
    int waitLimit = 1'000'000;
    std::function<void()> onWait;
    // Called before every read, so that a test can make bytes arrive between
    // two looks at the keyboard.
    std::function<void()> onRead;

private:
    std::deque<std::pair<milliseconds, std::string>> script_;
};

}  // namespace kelvodrum::testing
