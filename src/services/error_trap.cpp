#include "services/error_trap.h"

#include <utility>

#include "services/file_channels.h"

namespace kelvodrum {

void ErrorTrap::arm(Handler handler) {
    handler_ = std::move(handler);
    pending_ = false;
}

void ErrorTrap::raiseError(const FileError& failure) {
    error_ = failure;
    pending_ = true;
}

bool ErrorTrap::handlePending() {
    pending_ = false;
    if (!handler_) return false;
    handler_();
    return true;
}

void ErrorTrap::clearError() {
    error_ = FileError{};
    pending_ = false;
}

RunPass::RunPass(FileChannels& channels) : channels_(channels), trap_(channels.trap()) {}

}  // namespace kelvodrum
