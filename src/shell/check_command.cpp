#include "shell/check_command.h"

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "checker/check_report.h"
#include "checker/entry_sink.h"
#include "checker/hit_list.h"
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

// Hands every entry on to the hit list and, every so many entries, shows how
// far the reading of the file to check has come.
class HitsWithProgress final : public EntrySink {
public:
    static constexpr std::int32_t entriesBetweenLooks = 8192;

    HitsWithProgress(HitList& hits, const FileChannels& channels, ProgressLine& progress,
                     std::optional<std::uint64_t> fileSize)
        : hits_(hits), channels_(channels), progress_(progress), fileSize_(fileSize) {}

    bool take(std::int32_t index, Entry entry) override {
        if (index % entriesBetweenLooks == 0) showProgress();
        return hits_.take(index, entry);
    }

private:
    void showProgress() {
        const InputChannel* channel = channels_.findInput(fileToCheckChannel);
        if (channel == nullptr) return;
        const std::uint64_t bytesRead = channel->position + channel->next;
        progress_.update(ProgressLine::Clock::now(), [&] { return readingText(bytesRead, fileSize_); });
    }

    HitList& hits_;
    const FileChannels& channels_;
    ProgressLine& progress_;
    std::optional<std::uint64_t> fileSize_;
};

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
    std::int32_t entryCount = 0;
    HitList hits;
    HitsWithProgress sink(hits, channels, progress, regularFileSize(fileToCheck));
    std::string_view workingOn = fileToCheck;
    readOutputFile(pass, channels, fileToCheck, entryCount, sink);
    progress.clear();

    std::int32_t hitCount = 0;
    if (!pass.restart()) workingOn = reportFileName;
    writeCheckReport(pass, channels, reportFileName, fileToCheck, entryCount, hits, hitCount);
    pass([&] { channels.closeAll(); });

    if (pass.restart()) {
        std::fputs(failureLine(workingOn, failure.number()).c_str(), err);
        return CommandOutcome::failed;
    }
    const std::string summary = std::to_string(entryCount) + " entries checked, " +
                                std::to_string(hitCount) + (hitCount == 1 ? " hit" : " hits") +
                                ", report written to " + reportFileName + "\n";
    return printLine(summary, out, err) ? CommandOutcome::done : CommandOutcome::failed;
}

}  // namespace kelvodrum
