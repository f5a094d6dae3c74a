// Walks the real program through its screens in an 80x25 pseudo-terminal with
// the clock frozen, and writes each screen, the head of the output file and
// the check report as plain text for the README.
//
//   capture_screens <folder for the captures> [README to update]

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "readme_screens.h"
#include "support/file_bytes.h"
#include "support/pty_session.h"
#include "support/temp_folder.h"

namespace kelvodrum::tools {
namespace {

using namespace std::chrono_literals;
using testing::PtySession;
using testing::TempFolder;

// Passed as the fake time, so any date or time that the program shows is the same in every
// capture.
constexpr const char* frozenClock = "2002-10-05 12:00:00.000";
// The row 11, column 20 text that marks the running GENERATE screen in the transcript.
constexpr const char* stopPrompt = "  Press X or F10 to stop ...";

// fileName names the .txt file in the output folder; heading is used only in the README.
struct Capture {
    std::string fileName;
    std::string heading;
    std::string text;
};

// Turns a failed wait into an exception, so main prints its message and exits with status 1.
void require(const ::testing::AssertionResult& result) {
    if (!result) throw std::runtime_error(result.message());
}

std::string fileBytes(const std::filesystem::path& path) {
    std::optional<std::string> bytes = testing::readFileBytes(path);
    if (!bytes) throw std::runtime_error("cannot read " + path.string());
    return *bytes;
}

// Binary mode writes the bytes unchanged; a failed open or write shows up when flushing.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// Drops each carriage return that comes just before a line feed; a lone one stays, so "a\r\nb\r"
// becomes "a\nb\r".
std::string withUnixLineEnds(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) out += bytes[i];
    }
    return out;
}

// Keeps text up to and including the count-th line feed; with fewer line feeds it returns all of
// it, e.g. "a\nb\n" with count 5 comes back whole.
std::string firstLines(const std::string& text, int count) {
    std::size_t end = 0;
    for (int line = 0; line < count && end != std::string::npos; ++line) {
        end = text.find('\n', end);
        if (end != std::string::npos) ++end;
    }
    return end == std::string::npos ? text : text.substr(0, end);
}

// Keys go in only once the screen they answer is whole and the program has
// gone quiet, so every capture is the same from one run to the next.
class Walk {
public:
    explicit Walk(const std::filesystem::path& folder) : folder_(folder), session_(options(folder)) {}

    std::vector<Capture> run() {
        waitForMenu();
        capture("main-menu", "Main menu");

        session_.send("g");
        // The cursor column is the field's start plus the text's length: 15 + 17 = 32.
        waitForCursorAfter(22, 15, " (Kelvodrum.DAT) ", 22, 32);
        capture("generate-prompt", "GENERATE: naming the output file");

        // The stop key goes in with Enter, so the first year is the only one
        // written; the running screen is caught from the transcript.
        session_.send("\rx");
        waitForQuietText(12, 16, "   Success! Run GENERATE again (Y/N)?   ");
        // Checked only after the summary is quiet, so the count shown is final.
        require(session_.waitForText(11, 16, "   Combinations generated: 365 "));
        // By now the running screen has been drawn over, so it is rebuilt from the session's
        // transcript.
        captureFromTranscript("generate-running", "GENERATE: writing the years", 11, 20, stopPrompt);
        capture("generate-summary", "GENERATE: the summary");
        // The output file is read from the scratch folder the program ran in.
        captures_.push_back({"output-file-head", "The output file, first lines",
                             firstLines(withUnixLineEnds(fileBytes(folder_ / "Kelvodrum.DAT")), 5)});

        session_.send("n");
        waitForMenu();
        session_.send("c");
        // 15 + 31 characters of prompt puts the cursor at column 46.
        waitForCursorAfter(14, 15, " Enter OUTPUT file to check -> ", 14, 46);
        capture("check-prompt", "CHECK: naming the output file");
        // Enter alone accepts whatever the field holds.
        session_.send("\r");
        // 15 + 26 characters of prompt puts the cursor at column 41.
        waitForCursorAfter(18, 15, " Name the CHECK report -> ", 18, 41);
        capture("check-report-prompt", "CHECK: naming the check report");
        session_.send("\r");
        waitForQuietText(12, 16, "     Success! Run CHECK again (Y/N)?    ");
        capture("check-summary", "CHECK: the summary");
        captures_.push_back(
            {"check-report", "The check report", withUnixLineEnds(fileBytes(folder_ / "Kelvodrum.CHK"))});

        session_.send("n");
        waitForMenu();
        session_.send("c");
        waitForCursorAfter(14, 15, " Enter OUTPUT file to check -> ", 14, 46);
        // A name that is not in the scratch folder, to bring up the file-error screen.
        session_.send("missing.DAT\r");
        waitForCursorAfter(18, 15, " Name the CHECK report -> ", 18, 41);
        session_.send("\r");
        waitForQuietText(16, 5, "... Press <Spacebar> to resume or Ctrl+Break to abort ... ");
        capture("file-error", "The file-error screen (a file to check that does not exist)");

        // Must come right after the file-error capture, because leave() starts by answering that
        // screen's prompt.
        leave();
        return captures_;
    }

private:
    static testing::PtySessionOptions options(const std::filesystem::path& folder) {
        testing::PtySessionOptions options;
        // The program's files land in the scratch folder, which is where run() reads them back.
        options.workingDirectory = folder.string();
        options.faketime = frozenClock;
        options.timeZone = "UTC";
        return options;
    }

    void waitForQuietText(int row, int column, const std::string& text) {
        require(session_.waitForText(row, column, text));
        // Waiting for quiet after the text keeps a capture from catching the screen half drawn.
        session_.waitForQuiet();
    }

    // The menu counts as up when this glyph shows at row 23, column 16.
    void waitForMenu() { waitForQuietText(23, 16, "╘"); }

    // A prompt is ready when its text is up and the cursor waits in its field.
    void waitForCursorAfter(int row, int column, const std::string& text, int cursorRow, int cursorColumn) {
        // The lambda is checked again on each wait; the string is used to describe a timeout.
        require(session_.waitFor(
            [&] {
                return session_.showsText(row, column, text) && session_.cursorRow() == cursorRow &&
                       session_.cursorColumn() == cursorColumn;
            },
            "\"" + text + "\" with the cursor after it"));
        session_.waitForQuiet();
    }

    void capture(const std::string& name, const std::string& heading) {
        captures_.push_back({name, heading, session_.screenText()});
    }

    void captureFromTranscript(const std::string& name, const std::string& heading, int row, int column,
                               const std::string& text) {
        // Replays the transcript to find the first screen on which the text stood at row, column.
        std::optional<std::string> screen = session_.screenWhenFirstShown(row, column, text);
        if (!screen) throw std::runtime_error("the screen with \"" + text + "\" never showed");
        captures_.push_back({name, heading, *screen});
    }

    // Back out through CHECK and the menu: the program must end with status 0.
    void leave() {
        // Space resumes from the file-error screen back into CHECK, which asks for the file again.
        session_.send(" ");
        waitForCursorAfter(14, 15, " Enter OUTPUT file to check -> ", 14, 46);
        session_.send("\r");
        waitForCursorAfter(18, 15, " Name the CHECK report -> ", 18, 41);
        session_.send("\r");
        waitForQuietText(12, 16, "     Success! Run CHECK again (Y/N)?    ");
        session_.send("n");
        waitForMenu();
        session_.send("x");
        // A nonzero status or a signal fails the whole run.
        const testing::ExitStatus status = session_.waitExit();
        if (!status.exitedWith(0)) throw std::runtime_error("the program " + status.describe());
    }

    std::filesystem::path folder_;
    PtySession session_;
    // Filled in the order run() visits the screens, which is also the order in the README.
    std::vector<Capture> captures_;
};

void updateReadme(const std::filesystem::path& readme, const std::vector<Capture>& captures) {
    std::vector<HeadedText> section;
    for (const auto& capture : captures) section.push_back({capture.heading, capture.text});
    // Throws when the README lacks the markers, in which case the README is left unwritten.
    auto updated = withScreensSection(fileBytes(readme), screensSection(section));
    if (!updated) {
        throw std::runtime_error(readme.string() + " has no " + std::string(screensBeginMarker) + " ... " +
                                 std::string(screensEndMarker) + " section");
    }
    writeFile(readme, *updated);
}

int run(int argc, char** argv) {
    // Status 2 is for bad usage, and 1 is for a failed run.
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: " << argv[0] << " <folder for the captures> [README to update]\n";
        return 2;
    }
    const std::filesystem::path output = argv[1];
    std::vector<Capture> captures;
    {
        // A folder of its own for the program's files, removed afterwards.
        TempFolder scratch("kelvodrum-capture", TempFolder::Access::owner);
        // Walk and its session end with this statement, and the scratch folder ends with the
        // block, before anything is written to the output folder.
        captures = Walk(scratch.root()).run();
    }
    std::filesystem::create_directories(output);
    for (const auto& capture : captures) writeFile(output / (capture.fileName + ".txt"), capture.text);
    // The README is changed only when it is given as the second argument.
    if (argc == 3) updateReadme(argv[2], captures);
    return 0;
}

}  // namespace
}  // namespace kelvodrum::tools

int main(int argc, char** argv) {
    try {
        return kelvodrum::tools::run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "capture_screens: " << error.what() << "\n";
        return 1;
    }
}
