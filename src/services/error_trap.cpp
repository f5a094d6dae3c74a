#include "services/error_trap.h"

#include <utility>

#include "services/file_channels.h"

namespace kelvodrum {

void ErrorTrap::arm(Handler handler) {
    handler_ = std::move(handler);
    pending_ = false;
}

void ErrorTrap::raiseError(std::uint8_t number) {
    errorNumber_ = number;
    pending_ = true;
}

bool ErrorTrap::handlePending() {
    pending_ = false;
    if (!handler_) return false;
    handler_();
    return true;
}

void ErrorTrap::clearError() {
    errorNumber_ = 0;
    pending_ = false;
}

RunPass::RunPass(FileChannels& channels) : channels_(channels), trap_(channels.trap()) {}

}  // namespace kelvodrum
