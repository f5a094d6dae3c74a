#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvodrum {

class ErrorTrap;
class FileChannels;

// What an error number means, in a few words.
std::string_view errorDescription(std::uint8_t number);

// The one line a failed command prints on standard error:
// "kelvodrum: NAME: what went wrong (error N)".
std::string failureLine(std::string_view name, std::uint8_t number);

// Arms the trap so that the first error ends the command: its number is kept
// and every channel is closed, so the files keep what was written before it.
// The statement that raised it finishes first, as in the screen runs.
class CommandFailure {
public:
    CommandFailure(ErrorTrap& trap, FileChannels& channels);
    ~CommandFailure();
    CommandFailure(const CommandFailure&) = delete;
    CommandFailure& operator=(const CommandFailure&) = delete;

    // The number of the error that ended the command; 0 while none has.
    std::uint8_t number() const { return number_; }

private:
    ErrorTrap& trap_;
    std::uint8_t number_ = 0;
};

}  // namespace kelvodrum
