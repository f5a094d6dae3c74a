#include "checker/check_run.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "checker/check_report.h"
#include "checker/hit_list.h"
#include "checker/output_file_reader.h"
#include "checker/report_file_name.h"
#include "console/key_input.h"
#include "console/line_editor.h"
#include "console/screen_codes.h"
#include "console/screen_items.h"
#include "console/summary_box.h"
#include "console/text_screen.h"
#include "services/default_file_names.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/file_error_handler.h"
#include "services/number_text.h"
#include "services/run_context.h"

namespace kelvodrum {

namespace {

constexpr int shownPage = 1;
constexpr int explanationPage = 5;

// What one pass of the run works on; set anew at every start.
struct CheckState {
    std::string fileToCheck;
    std::string reportFileName;
    std::int32_t entryCount = 0;
    // Of the entries read, only the hits are kept: the report lists them.
    HitList hits;
    std::int32_t hitCount = 0;
};

// Three rows of 51 shade characters from column 14, the middle one holding only
// its two ends, so that a prompt can be typed inside.
void drawPromptFrame(TextScreen& screen, int topRow, int shade) {
    const std::string edge = repeatChar(51, shade);
    placeText(screen, topRow, 14, edge, LineEnd::newLine);
    placeText(screen, topRow + 1, 14, charText(shade));
    placeText(screen, topRow + 1, 64, charText(shade), LineEnd::newLine);
    placeText(screen, topRow + 2, 14, edge, LineEnd::newLine);
}

void drawExplanation(TextScreen& screen) {
    screen.selectOutputPage(explanationPage);
    screen.showPage(shownPage);
    screen.clear();
    placeText(screen, 3, 5, "This function checks for situations when a pick-3 combination",
              LineEnd::newLine);
    placeText(screen, 4, 5, "is equal to its date expressed in the American format;", LineEnd::newLine);
    placeText(screen, 5, 5, "e.g. combination: 911; date: Sept. 11 (9/11 => 911.", LineEnd::newLine);
    placeText(screen, 7, 5,
              "*** Default filenames: " + std::string(defaultOutputFileName) + "; " +
                  std::string(defaultReportFileName) + ".",
              LineEnd::newLine);
    drawPromptFrame(screen, 13, glyph::lightShade);
    screen.copyPage(explanationPage, shownPage);
    screen.selectOutputPage(shownPage);
    screen.showPage(shownPage);
}

void askFileNames(RunContext& context, CheckState& state) {
    TextScreen& screen = context.screen;
    screen.moveCursor(14, 15);
    screen.print(" Enter OUTPUT file to check -> ");
    state.fileToCheck = context.editor.readLine();
    if (state.fileToCheck.empty()) state.fileToCheck = defaultOutputFileName;

    drawPromptFrame(screen, 17, glyph::darkShade);
    screen.moveCursor(18, 15);
    screen.print(" Name the CHECK report -> ");
    state.reportFileName = upperCaseFileName(context.editor.readLine());
    if (state.reportFileName.empty()) state.reportFileName = defaultReportFileName;
}

// Reads the file to check, writes the report and closes every channel; the
// trap is tested inside the reader and the writer and after the close.
void checkFile(RunPass& pass, RunContext& context, CheckState& state) {
    TextScreen& screen = context.screen;
    screen.clear();
    screen.moveCursor(13, 30);
    screen.print("Checking for winners...");
    screen.newLine();
    readOutputFile(pass, context.channels, state.fileToCheck, state.entryCount, state.hits);
    writeCheckReport(pass, context.channels, state.reportFileName, state.fileToCheck, state.entryCount,
                     state.hits, state.hitCount);
    if (pass.restart()) return;
    screen.clear();
    pass([&] { context.channels.closeAll(); });
}

}  // namespace

void runCheck(RunContext& context) {
    CheckState state;
    for (;;) {
        context.keys.flushKeys();
        armFileErrorScreen(context);
        RunPass pass(context.trap);
        // Every pass starts with no entries, after a repeat as after an error
        // that stopped the reading half-way.
        state.entryCount = 0;
        state.hits.clear();
        state.hitCount = 0;
        state.fileToCheck.clear();
        state.reportFileName.clear();

        drawExplanation(context.screen);
        askFileNames(context, state);
        checkFile(pass, context, state);
        if (pass.restart()) continue;
        drawSummaryBox(context.screen, "     Combinations checked:", numberText(state.entryCount),
                       "     Success! Run CHECK again (Y/N)?    ");

        const std::string answer = context.keys.waitKey();
        if (answer == "n" || answer == "N") {
            context.screen.setCursorVisible(true);
            // The trap belongs to this run: nothing outside it is caught.
            context.trap.arm(nullptr);
            return;
        }
    }
}

}  // namespace kelvodrum
