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
#include "services/number_text.h"
#include "services/run_context.h"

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

// Places a text and, unless it is the left border of a framed row, ends the
// line; the trap is tested after it.
void drawRow(RunPass& pass, TextScreen& screen, int row, int column, std::string_view text,
             bool endLine = true) {
    pass([&] {
        screen.moveCursor(row, column);
        screen.print(text);
        if (endLine) screen.newLine();
    });
}

// Three rows of 51 shade characters from column 14, the middle one holding only
// its two ends, so that a prompt can be typed inside.
void drawPromptFrame(RunPass& pass, TextScreen& screen, int topRow, int shade) {
    const std::string edge = repeatChar(51, shade);
    drawRow(pass, screen, topRow, 14, edge);
    drawRow(pass, screen, topRow + 1, 14, charText(shade), false);
    drawRow(pass, screen, topRow + 1, 64, charText(shade));
    drawRow(pass, screen, topRow + 2, 14, edge);
}

void drawExplanation(RunPass& pass, TextScreen& screen) {
    pass([&] {
        screen.selectOutputPage(explanationPage);
        screen.showPage(shownPage);
        screen.clear();
    });
    drawRow(pass, screen, 3, 5, "This function checks for situations when a pick-3 combination");
    drawRow(pass, screen, 4, 5, "is equal to its date expressed in the American format;");
    drawRow(pass, screen, 5, 5, "e.g. combination: 911; date: Sept. 11 (9/11 => 911.");
    drawRow(pass, screen, 7, 5, "*** Default filenames: Kelvodrum.DAT; Kelvodrum.CHK.");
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

// A double-line box at rows 10 to 13, columns 15 to 56, black on yellow, with
// the count and the question yellow on black.
void showSummary(RunPass& pass, TextScreen& screen, std::int32_t entryCount) {
    const std::string horizontal = repeatChar(40, glyph::doubleHorizontal);
    pass([&] { screen.setColor(colour::black, colour::yellow); });
    drawRow(pass, screen, 10, 15,
            charText(glyph::doubleDownRight) + horizontal + charText(glyph::doubleDownLeft));
    drawRow(pass, screen, 11, 15, charText(glyph::doubleVertical), false);
    drawRow(pass, screen, 11, 56, charText(glyph::doubleVertical));
    drawRow(pass, screen, 12, 15, charText(glyph::doubleVertical), false);
    drawRow(pass, screen, 12, 56, charText(glyph::doubleVertical));
    drawRow(pass, screen, 13, 15, charText(glyph::doubleUpRight) + horizontal + charText(glyph::doubleUpLeft),
            false);

    pass([&] {
        screen.setColor(colour::yellow, colour::black);
        screen.moveCursor(11, 16);
        screen.print("     Combinations checked:");
        printNumber(screen, entryCount);
        screen.newLine();
    });
    drawRow(pass, screen, 12, 16, "     Success! Run CHECK again (Y/N)?    ");
    pass([&] { screen.setColor(colour::yellow, colour::green); });
}

}  // namespace

void runCheck(RunContext& context) {
    CheckState state;
    for (;;) {
        context.keys.flushKeys();
        armFileErrorScreen(context);
        RunPass pass(context.trap);
        state.entries.clear();
        state.hitCount = 0;
        pass([&] { state.fileToCheck.clear(); });
        pass([&] { state.reportFileName.clear(); });

        drawExplanation(pass, context.screen);
        askFileNames(pass, context, state);
        checkFile(pass, context, state);
        showSummary(pass, context.screen, state.entries.count());

        std::string answer;
        pass([&] { answer = context.keys.waitKey(); });
        if (pass.restart()) continue;
        if (answer == "n" || answer == "N") {
            context.screen.setCursorVisible(true);
            // The trap belongs to this run: nothing outside it is caught.
            context.trap.arm(nullptr);
            return;
        }
        // Another run: an error while the lists are discarded has no handler and is dropped.
        context.trap.arm(nullptr);
        pass([&] { state.entries.clear(); });
    }
}

}  // namespace kelvodrum
