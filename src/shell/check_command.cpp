#include "shell/check_command.h"

#include <cstdint>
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

// "check: N of SIZE bytes read (P%)" for a disk file, "check: N bytes read"
// for a device, which has no size to show.
std::string readingText(const InputChannel& channel) {
    const std::uint64_t bytesRead = channel.position + channel.next;
    if (channel.kind != DeviceKind::disk) return "check: " + std::to_string(bytesRead) + " bytes read";
    return "check: " + progressText(bytesRead, channel.sizeAtOpen, "bytes read");
}

// Hands every entry on to the hit list and, every so many entries, shows how
// far the reading of the file to check has come.
class HitsWithProgress final : public EntrySink {
public:
    static constexpr std::int32_t entriesBetweenLooks = 8192;

    HitsWithProgress(HitList& hits, const FileChannels& channels, ProgressLine& progress)
        : hits_(hits), channels_(channels), progress_(progress) {}

    bool take(std::int32_t index, Entry entry) override {
        if (index % entriesBetweenLooks == 0) showProgress();
        return hits_.take(index, entry);
    }

private:
    void showProgress() {
        const InputChannel* channel = channels_.findInput(fileToCheckChannel);
        if (channel == nullptr) return;
        progress_.update(ProgressLine::Clock::now(), [&] { return readingText(*channel); });
    }

    HitList& hits_;
    const FileChannels& channels_;
    ProgressLine& progress_;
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
    HitsWithProgress sink(hits, channels, progress);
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
    const std::string summary = std::to_string(entryCount) + " entries checked, " + std::to_string(hitCount) +
                                (hitCount == 1 ? " hit" : " hits") + ", report written to " + reportFileName +
                                "\n";
    return printLine(summary, out, err) ? CommandOutcome::done : CommandOutcome::failed;
}

}  // namespace kelvodrum
