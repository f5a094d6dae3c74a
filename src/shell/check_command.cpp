#include "shell/check_command.h"

#include <cstdint>
#include <string>

#include "checker/check_report.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/file_names.h"
#include "shell/command_line.h"
#include "shell/progress_line.h"

namespace kelvodrum {

namespace {

// "check: N of SIZE bytes read (P%)" for a disk file, "check: N bytes read"
// for a device, which has no size to show.
std::string readingText(const InputChannel& channel) {
    const std::uint64_t bytesRead = channel.bytesConsumed();
    if (channel.kind() != DeviceKind::disk) return "check: " + std::to_string(bytesRead) + " bytes read";
    return "check: " + progressText(bytesRead, channel.sizeAtOpen(), "bytes read");
}

// The command's part while a file is checked: a progress line on a terminal
// while the file is read, and which file a failure concerns.
class CommandCheckStatus final : public CheckStatus {
public:
    CommandCheckStatus(ProgressLine& progress, std::string_view fileToCheck, std::string_view reportFileName)
        : progress_(progress), reportFileName_(reportFileName), workingOn_(fileToCheck) {}

    void entriesRead(const InputChannel& channel) override {
        progress_.update(ProgressLine::Clock::now(), [&] { return readingText(channel); });
    }
    void fileRead() override {
        progress_.clear();
        workingOn_ = reportFileName_;
    }

    // The file whose operation failed, once one has.
    std::string_view workingOn() const { return workingOn_; }

private:
    ProgressLine& progress_;
    std::string_view reportFileName_;
    std::string_view workingOn_;
};

}  // namespace

CommandOutcome runCheckCommand(const CheckOptions& options, std::FILE* out, std::FILE* err) {
    ErrorTrap trap;
    FileChannels channels(trap);
    const CommandFailure failure(trap, channels);
    RunPass pass(channels);

    const std::string fileToCheck =
        options.fileToCheck.empty() ? std::string(defaultOutputFileName) : options.fileToCheck;
    const std::string reportFileName = screenReportFileName(options.reportFile);

    ProgressLine progress(err, ProgressLine::isTerminal(err), ProgressLine::Clock::now());
    CommandCheckStatus status(progress, fileToCheck, reportFileName);
    const CheckResult result = checkOutputFile(pass, fileToCheck, reportFileName, status);
    progress.clear();

    if (pass.abandoned()) {
        std::fputs(failureLine(status.workingOn(), failure.number()).c_str(), err);
        return CommandOutcome::failed;
    }
    const std::string summary = std::to_string(result.entryCount) + " entries checked, " +
                                std::to_string(result.hitCount) + (result.hitCount == 1 ? " hit" : " hits") +
                                ", report written to " + reportFileName + "\n";
    return printLine(summary, out, err) ? CommandOutcome::done : CommandOutcome::failed;
}

}  // namespace kelvodrum
