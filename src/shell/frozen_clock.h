#pragma once

#include "generator/local_clock.h"

namespace kelvodrum {

// A clock standing still at one local date and time: every reading gives it,
// as the system clock does when a run starts within one millisecond.
class FrozenClock final : public LocalClock {
public:
    explicit FrozenClock(const LocalDateTime& time) : time_(time) {}
    LocalDateTime now() override { return time_; }

private:
    LocalDateTime time_;
};

}  // namespace kelvodrum
