#pragma once

#include <chrono>

namespace kelvodrum::testing {

using Clock = std::chrono::steady_clock;

// The time left until the deadline, never below zero.
inline std::chrono::milliseconds remainingUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left < std::chrono::milliseconds(0) ? std::chrono::milliseconds(0) : left;
}

}  // namespace kelvodrum::testing
