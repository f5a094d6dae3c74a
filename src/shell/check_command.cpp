#include "shell/check_command.h"

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "checker/check_report.h"
#include "checker/entry_list.h"
#include "checker/output_file_reader.h"
#include "checker/report_file_name.h"
#include "services/default_file_names.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "shell/command_failure.h"
#include "shell/command_line.h"
#include "shell/command_output.h"
#include "shell/progress_line.h"

namespace kelvodrum {

namespace {

// The size of a regular file, read before the reading starts; nothing for
// any other kind of file (a pipe, a device), which has none to show.
std::optional<std::uint64_t> regularFileSize(const std::string& name) {
    struct stat status {};
    if (::stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

// "check: N of SIZE bytes read (P%)", or "check: N bytes read" with no size.
std::string readingText(std::uint64_t bytesRead, const std::optional<std::uint64_t>& size) {
    if (!size) return "check: " + std::to_string(bytesRead) + " bytes read";
    return "check: " + progressText(bytesRead, *size, "bytes read");
}

}  // namespace

CommandOutcome runCheckCommand(const CheckOptions& options, std::FILE* out, std::FILE* err) {
    ErrorTrap trap;
    FileChannels channels(trap);
    const CommandFailure failure(trap, channels);
    RunPass pass(trap);

    std::string fileToCheck = options.fileToCheck;
    if (fileToCheck.empty()) fileToCheck = defaultOutputFileName;
    std::string reportFileName = upperCaseFileName(options.reportFile);
    if (reportFileName.empty()) reportFileName = defaultReportFileName;

    ProgressLine progress(err, ProgressLine::isTerminal(err), ProgressLine::Clock::now());
    const std::optional<std::uint64_t> fileSize = regularFileSize(fileToCheck);
    EntryList entries;
    std::string_view workingOn = fileToCheck;
    readOutputFile(pass, channels, fileToCheck, entries, [&](std::uint64_t bytesRead) {
        progress.update(ProgressLine::Clock::now(), [&] { return readingText(bytesRead, fileSize); });
    });
    progress.clear();

    std::int32_t hitCount = 0;
    if (!pass.restart()) workingOn = reportFileName;
    writeCheckReport(pass, channels, reportFileName, fileToCheck, entries, hitCount);
    pass([&] { channels.closeAll(); });

    if (pass.restart()) {
        std::fputs(failureLine(workingOn, failure.number()).c_str(), err);
        return CommandOutcome::failed;
    }
    const std::string summary = std::to_string(entries.count()) + " entries checked, " +
                                std::to_string(hitCount) + (hitCount == 1 ? " hit" : " hits") +
                                ", report written to " + reportFileName + "\n";
    return printLine(summary, out, err) ? CommandOutcome::done : CommandOutcome::failed;
}

}  // namespace kelvodrum
