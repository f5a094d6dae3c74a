#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "generator/clock_seed.h"

namespace kelvodrum {

// Gives the readings in order, then keeps giving the last one.
class ScriptedClock final : public LocalClock {
public:
    explicit ScriptedClock(std::vector<LocalDateTime> readings) : readings_(std::move(readings)) {}

    LocalDateTime now() override {
        const std::size_t index = calls_ < readings_.size() ? calls_ : readings_.size() - 1;
        ++calls_;
        return readings_[index];
    }
    std::size_t calls() const { return calls_; }

private:
    std::vector<LocalDateTime> readings_;
    std::size_t calls_ = 0;
};

}  // namespace kelvodrum
