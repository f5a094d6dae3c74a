/*
 * Records a raised file error with its channel and file name and leaves it pending; clearError
 * empties both, and every RunPass clears the trap as it starts.
 */
#include "services/error_trap.h"

#include "services/file_channels.h"

namespace kelvodrum {

void ErrorTrap::raiseError(const FileError& failure, int channel, std::string_view fileName) {
    // A later raise replaces the earlier error.
    error_ = RunError{failure, channel, std::string(fileName)};
    pending_ = true;
}

void ErrorTrap::raiseError(const FileError& failure, const Channel& channel) {
    raiseError(failure, channel.number(), channel.name());
}

void ErrorTrap::clearError() {
    error_ = RunError{};
    pending_ = false;
}

RunPass::RunPass(FileChannels& channels) : channels_(channels), trap_(channels.trap()) { trap_.clearError(); }

}  // namespace kelvodrum
