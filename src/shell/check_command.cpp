#include "shell/check_command.h"

#include <cstdint>
#include <optional>
#include <string>

#include "checker/check_report.h"
#include "services/command_line_files.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/file_names.h"
#include "shell/command_line.h"
#include "shell/progress_line.h"
#include "shell/shown_name.h"

namespace kelvodrum {

namespace {

// The command's part while a file is checked: a progress line on a terminal
// while the file is read.
class CommandCheckStatus final : public CheckStatus {
public:
    explicit CommandCheckStatus(ProgressLine& progress) : progress_(progress) {}

    void entriesRead(const InputChannel& channel) override {
        progress_.update(ProgressLine::Clock::now(), [&] { return "check: " + bytesReadText(channel); });
    }
    void fileRead() override { progress_.clear(); }

private:
    ProgressLine& progress_;
};

// How messages call the file an error belongs to: the file being checked is
// read, the report written, so "-" is standard input or standard output.
std::string shownErrorFile(const RunError& error) {
    return error.channel == fileToCheckChannel ? shownInputName(error.fileName)
                                               : shownOutputName(error.fileName);
}

// The one line that explains a file whose lines end in a line feed alone:
// its entries run together, as only CR LF ends one, and how to mend it.
std::string lineFeedNote(const std::string& fileToCheck) {
    const bool standardInput = fileToCheck == standardStreamName;
    const std::string operand = standardInput ? "" : " " + quotedText(fileToCheck);
    return "kelvodrum: " + shownInputName(fileToCheck) +
           ": lines end in LF alone, but each entry must end in CR LF; convert with: unix2dos" + operand +
           " (or sed " + (standardInput ? "" : "-i ") + "'s/$/\\r/'" + operand + ")\n";
}

}  // namespace

CommandOutcome runCheckCommand(const CheckOptions& options, std::FILE* out, std::FILE* err) {
    const std::string fileToCheck = options.fileToCheck.value_or(std::string(defaultOutputFileName));
    const std::string reportFileName = options.reportFile.value_or(std::string(defaultReportFileName));
    const std::string shownReport = shownOutputName(reportFileName);
    ErrorTrap trap;
    CommandLineFiles files;
    FileChannels channels(trap, files, NameLength::whole);
    files.watchLineEnds();
    // Refused before anything is read or written, so both files stay as they are.
    if (channels.writingReplaces(reportFileName, fileToCheck)) {
        std::fputs(("kelvodrum: " + shownReport + ": is the file being checked\n").c_str(), err);
        return CommandOutcome::failed;
    }

    ProgressLine progress(err, !options.quiet && ProgressLine::isTerminal(err), ProgressLine::Clock::now());
    CommandCheckStatus status(progress);
    const CheckResult result = checkOutputFile(channels, fileToCheck, reportFileName, status,
                                               ReadingPlan::forThisMachine(), RowWrites::manyRowsAtOnce);
    progress.clear();
    if (files.readLineFeedsAlone()) std::fputs(lineFeedNote(fileToCheck).c_str(), err);

    if (result.error) {
        return commandFailed(channels, result.error, shownErrorFile(result.error),
                             files.standardOutputWritten(), err);
    }
    if (options.quiet) return CommandOutcome::done;
    const std::string summary = countText(result.entryCount, "entry", "entries") + " checked, " +
                                countText(result.hitCount, "hit", "hits") + ", report written to " +
                                shownReport + "\n";
    // Standard output that carries the report carries nothing else.
    return finishWith(summary, files.standardOutputWritten() ? err : out, err, CommandOutcome::done);
}

}  // namespace kelvodrum
