#include "shell/check_command.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "checker/check_report.h"
#include "services/command_line_files.h"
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
    CommandCheckStatus(ProgressLine& progress, std::string fileToCheck, std::string reportFileName)
        : progress_(progress),
          reportFileName_(std::move(reportFileName)),
          workingOn_(std::move(fileToCheck)) {}

    void entriesRead(const InputChannel& channel) override {
        progress_.update(ProgressLine::Clock::now(), [&] { return readingText(channel); });
    }
    void fileRead() override {
        progress_.clear();
        workingOn_ = reportFileName_;
    }

    // The file whose operation failed, once one has, as messages call it.
    const std::string& workingOn() const { return workingOn_; }

private:
    ProgressLine& progress_;
    std::string reportFileName_;
    std::string workingOn_;
};

// Whether writing the report would replace the file being checked: the
// same file, through whatever names, when it holds data. A pipe or a
// terminal that both passes bytes in and takes the report replaces nothing.
bool reportReplacesFileToCheck(const std::string& fileToCheck, const std::string& reportFileName) {
    const std::optional<FileIdentity> checked = identityForReading(fileToCheck);
    return checked && checked->holdsData() && checked == identityForWriting(reportFileName);
}

}  // namespace

CommandOutcome runCheckCommand(const CheckOptions& options, std::FILE* out, std::FILE* err) {
    const std::string fileToCheck = options.fileToCheck.value_or(std::string(defaultOutputFileName));
    const std::string reportFileName = options.reportFile.value_or(std::string(defaultReportFileName));
    const std::string shownReport = shownOutputName(reportFileName);
    // Refused before anything is read or written, so both files stay as they are.
    if (reportReplacesFileToCheck(fileToCheck, reportFileName)) {
        std::fputs(("kelvodrum: " + shownReport + ": is the file being checked\n").c_str(), err);
        return CommandOutcome::failed;
    }

    ErrorTrap trap;
    CommandLineFiles files;
    FileChannels channels(trap, files, NameLength::whole);
    const CommandFailure failure(trap, channels);
    RunPass pass(channels);

    ProgressLine progress(err, ProgressLine::isTerminal(err), ProgressLine::Clock::now());
    CommandCheckStatus status(progress, shownInputName(fileToCheck), shownReport);
    const CheckResult result = checkOutputFile(pass, fileToCheck, reportFileName, status,
                                               ReadingPlan::forThisMachine(), RowWrites::manyRowsAtOnce);
    progress.clear();

    if (pass.abandoned()) {
        return commandFailed(status.workingOn(), failure.error(), files.standardOutputWritten(), err);
    }
    const std::string summary = countText(result.entryCount, "entry", "entries") + " checked, " +
                                countText(result.hitCount, "hit", "hits") + ", report written to " +
                                shownReport + "\n";
    // Standard output that carries the report carries nothing else.
    return finishWith(summary, files.standardOutputWritten() ? err : out, err, CommandOutcome::done);
}

}  // namespace kelvodrum
