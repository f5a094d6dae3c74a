/*
 * Turns an error number into a few words and into the one-line failure message, and ties a command
 * to the error trap for as long as the object lives. The constructor arms the trap with a handler
 * that keeps the first error number, clears the trap, closes every channel and clears the trap
 * again. The destructor disarms the trap by arming an empty handler. The handler holds `this` and
 * the channels by reference, so neither may go away while the trap is armed.
 */
#include "shell/command_failure.h"

#include "services/error_numbers.h"
#include "services/error_trap.h"
#include "services/file_channels.h"

namespace kelvodrum {

std::string_view errorDescription(std::uint8_t number) {
    switch (number) {
        case error::outOfMemory:
            return "out of memory";
        case error::internal:
            return "internal error";
        case error::badChannelNumber:
            return "bad file name or number";
        case error::fileNotFound:
            return "file not found";
        case error::badFileMode:
            return "bad file mode";
        case error::channelAlreadyOpen:
            return "file already open";
        case error::deviceIo:
            return "device I/O error";
        case error::diskFull:
            return "disk full";
        case error::inputPastEnd:
            return "the file ends in the middle of an entry";
        case error::badFileName:
            return "bad file name";
        case error::tooManyFiles:
            return "too many files";
        case error::deviceUnavailable:
            return "device unavailable";
        case error::permissionDenied:
            return "permission denied";
        case error::diskNotReady:
            return "disk not ready";
        case error::diskMedia:
            return "disk media error";
        case error::renameAcrossDisks:
            return "rename across disks";
        case error::pathFileAccess:
            return "path/file access error";
        case error::pathNotFound:
            return "path not found";
        case error::systemMemory:
            return "out of system memory";
        // Any number without a case of its own, 0 included, gets this generic text.
        default:
            return "file error";
    }
}

// For a number with no case of its own, name "a.dat" gives "kelvodrum: a.dat: file error (error
// N)" and a newline.
std::string failureLine(std::string_view name, std::uint8_t number) {
    return "kelvodrum: " + std::string(name) + ": " + std::string(errorDescription(number)) + " (error " +
           std::to_string(number) + ")\n";
}

CommandFailure::CommandFailure(ErrorTrap& trap, FileChannels& channels) : trap_(trap) {
    trap_.arm([this, &channels] {
        // The handler runs for each error, but number_ is set only while it is still 0, so later
        // errors cannot replace the first one.
        if (number_ == 0) number_ = trap_.errorNumber();
        trap_.clearError();
        channels.closeAll();
        // A failing close is not news once the command has failed.
        trap_.clearError();
    });
}

// Arming an empty handler keeps the trap from calling into this object once it is gone.
CommandFailure::~CommandFailure() { trap_.arm({}); }

}  // namespace kelvodrum
