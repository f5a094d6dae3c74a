/*
 * Reads each named draw history in turn into one DrawTally, then prints the report or the CSV.
 * Each file is opened on one shared channel. Its buffered bytes go block by block into a
 * HistoryFileReader. The channel is closed before the next file is opened. A file error or a
 * reader problem on any file stops the command at once, before anything is written on out. The
 * progress line is cleared before any message goes to err.
 */
#include "shell/history_command.h"

#include <string>
#include <string_view>

#include "checker/history_reader.h"
#include "services/command_line_files.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "shell/command_line.h"
#include "shell/history_report.h"
#include "shell/progress_line.h"
#include "shell/shown_name.h"

namespace kelvodrum {

namespace {

// The channel each file is read on, one at a time.
constexpr int historyChannel = 1;

// "history: N of SIZE bytes read (P%)" for a disk file, "history: N bytes
// read" for a device; the file's place among several before it.
std::string readingText(const InputChannel& channel, std::size_t file, std::size_t fileCount) {
    std::string text = "history: ";
    // With three files, for example: "history: file 2 of 3, 120 of 400 bytes read (30%)".
    if (fileCount > 1) text += "file " + std::to_string(file + 1) + " of " + std::to_string(fileCount) + ", ";
    return text + bytesReadText(channel);
}

std::string problemLine(const std::string& shownFile, const HistoryProblem& problem) {
    const std::string place = problem.line == 0 ? shownFile : shownFile + ":" + std::to_string(problem.line);
    return "kelvodrum: " + place + ": " + problem.text + "\n";
}

}  // namespace

CommandOutcome runHistoryCommand(const HistoryOptions& options, std::FILE* out, std::FILE* err) {
    ErrorTrap trap;
    CommandLineFiles files;
    FileChannels channels(trap, files, NameLength::whole);
    RunPass pass(channels);
    ProgressLine progress(err, !options.quiet && ProgressLine::isTerminal(err), ProgressLine::Clock::now());

    HistoryNames names{quotedText, {}};
    // Index file picks the shown name of options.files[file], so every message about a file uses
    // the same name.
    for (const std::string& file : options.files) names.files.push_back(shownInputName(file));
    const HistoryColumns columns{options.dateColumn, options.drawColumns};
    // One tally for all files, which is how a draw repeated in another file is counted once.
    DrawTally tally;

    for (std::size_t file = 0; file < options.files.size(); ++file) {
        // A fresh reader for each file, given the file's index in the list.
        HistoryFileReader reader(tally, static_cast<std::uint32_t>(file), columns, names);
        bool readable = true;
        InputChannel* channel = nullptr;
        pass([&] { channels.openInput(historyChannel, options.files[file]); });
        pass([&] { channel = channels.inputChannel(historyChannel); });
        // Each block as the channel reads it; the end of the file, or a
        // failed read, gives no byte.
        while (!pass.abandoned() && readable && channel->peekByte(trap) >= 0) {
            // The whole unread part of the channel's buffer goes to the reader in one piece. A
            // false return stops the loop at this block.
            readable = reader.read(
                std::string_view(reinterpret_cast<const char*>(channel->unreadBytes()),
                                 static_cast<std::size_t>(channel->bufferEnd() - channel->unreadBytes())));
            // Marks the block consumed, so the next peekByte reads a new block or finds the end.
            channel->consumeUpTo(channel->bufferEnd());
            progress.update(ProgressLine::Clock::now(),
                            [&] { return readingText(*channel, file, options.files.size()); });
        }
        pass.test();
        // The channel is closed even after a reader problem, so the next file can open on it.
        pass([&] { channels.closeChannel(historyChannel); });
        if (pass.abandoned()) {
            progress.clear();
            // false: nothing has gone to standard output yet, since the report is printed only
            // after all files.
            return commandFailed(channels, pass.error(), names.files[file], false, err);
        }
        // finish is called only when every block was read without a problem; either failure
        // reports reader.problem().
        if (!readable || !reader.finish()) {
            progress.clear();
            std::fputs(problemLine(names.files[file], reader.problem()).c_str(), err);
            return CommandOutcome::failed;
        }
    }
    progress.clear();

    // The note goes to err, so the report on out is the same whether or not draws repeat.
    if (!options.quiet && tally.repeated() > 0) {
        const std::string note =
            "kelvodrum: " + countText(tally.repeated(), "draw", "draws") + " given again, counted once\n";
        std::fputs(note.c_str(), err);
    }
    // Output starts only here, after every file has been read without fault.
    return finishWith(options.csv ? historyHitsCsv(tally) : historyReport(tally), out, err,
                      CommandOutcome::done);
}

}  // namespace kelvodrum
