#include "checker/check_run.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "checker/check_report.h"
#include "checker/entry_list.h"
#include "checker/output_file_reader.h"
#include "checker/report_file_name.h"
#include "console/key_input.h"
#include "console/line_editor.h"
#include "console/screen_codes.h"
#include "console/text_screen.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/file_error_screen.h"
#include "services/run_context.h"
#include "services/run_screen.h"

namespace kelvodrum {

namespace {

constexpr int shownPage = 1;
constexpr int explanationPage = 5;

constexpr std::string_view defaultOutputFileName = "Kelvodrum.DAT";
constexpr std::string_view defaultReportFileName = "Kelvodrum.CHK";

// What one pass of the run works on; set anew at every start.
struct CheckState {
    std::string fileToCheck;
    std::string reportFileName;
    EntryList entries;
    std::int32_t hitCount = 0;
};

// Three rows of 51 shade characters from column 14, the middle one holding only
// its two ends, so that a prompt can be typed inside.
void drawPromptFrame(RunPass& pass, TextScreen& screen, int topRow, int shade) {
    const std::string edge = repeatChar(51, shade);
    placeText(pass, screen, topRow, 14, edge, LineEnd::newLine);
    placeText(pass, screen, topRow + 1, 14, charText(shade));
    placeText(pass, screen, topRow + 1, 64, charText(shade), LineEnd::newLine);
    placeText(pass, screen, topRow + 2, 14, edge, LineEnd::newLine);
}

void drawExplanation(RunPass& pass, TextScreen& screen) {
    pass([&] {
        screen.selectOutputPage(explanationPage);
        screen.showPage(shownPage);
        screen.clear();
    });
    placeText(pass, screen, 3, 5, "This function checks for situations when a pick-3 combination",
              LineEnd::newLine);
    placeText(pass, screen, 4, 5, "is equal to its date expressed in the American format;", LineEnd::newLine);
    placeText(pass, screen, 5, 5, "e.g. combination: 911; date: Sept. 11 (9/11 => 911.", LineEnd::newLine);
    placeText(pass, screen, 7, 5, "*** Default filenames: Kelvodrum.DAT; Kelvodrum.CHK.", LineEnd::newLine);
    drawPromptFrame(pass, screen, 13, glyph::lightShade);
    pass([&] {
        screen.copyPage(explanationPage, shownPage);
        screen.selectOutputPage(shownPage);
        screen.showPage(shownPage);
    });
}

void askFileNames(RunPass& pass, RunContext& context, CheckState& state) {
    TextScreen& screen = context.screen;
    pass([&] {
        screen.moveCursor(14, 15);
        screen.print(" Enter OUTPUT file to check -> ");
        state.fileToCheck = context.editor.readLine();
    });
    pass([&] {
        if (state.fileToCheck.empty()) state.fileToCheck = defaultOutputFileName;
    });

    drawPromptFrame(pass, screen, 17, glyph::darkShade);
    pass([&] {
        screen.moveCursor(18, 15);
        screen.print(" Name the CHECK report -> ");
        state.reportFileName = context.editor.readLine();
    });
    pass([&] { state.reportFileName = upperCaseFileName(state.reportFileName); });
    pass([&] {
        if (state.reportFileName.empty()) state.reportFileName = defaultReportFileName;
    });
}

void checkFile(RunPass& pass, RunContext& context, CheckState& state) {
    TextScreen& screen = context.screen;
    pass([&] {
        screen.clear();
        screen.moveCursor(13, 30);
        screen.print("Checking for winners...");
        screen.newLine();
    });
    readOutputFile(pass, context.channels, state.fileToCheck, state.entries);
    writeCheckReport(pass, context.channels, state.reportFileName, state.fileToCheck, state.entries,
                     state.hitCount);
    pass([&] {
        screen.clear();
        context.channels.closeAll();
    });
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
        state.entries.clear();
        state.hitCount = 0;
        pass([&] { state.fileToCheck.clear(); });
        pass([&] { state.reportFileName.clear(); });

        drawExplanation(pass, context.screen);
        askFileNames(pass, context, state);
        checkFile(pass, context, state);
        drawSummaryBox(pass, context.screen, "     Combinations checked:", state.entries.count(),
                       "     Success! Run CHECK again (Y/N)?    ");

        std::string answer;
        pass([&] { answer = context.keys.waitKey(); });
        if (pass.restart()) continue;
        if (answer == "n" || answer == "N") {
            context.screen.setCursorVisible(true);
            // The trap belongs to this run: nothing outside it is caught.
            context.trap.arm(nullptr);
            return;
        }
    }
}

}  // namespace kelvodrum
