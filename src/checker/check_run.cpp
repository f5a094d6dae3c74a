#include "checker/check_run.h"

#include <string>

#include "checker/check_report.h"
#include "console/key_input.h"
#include "console/line_editor.h"
#include "console/screen_layout.h"
#include "console/screen_run.h"
#include "console/text_screen.h"
#include "services/file_names.h"
#include "services/number_text.h"

namespace kelvodrum {

namespace {

constexpr int shownPage = 1;
constexpr int explanationPage = 5;

// Three rows of 51 shade characters from column 14, the middle one holding
// only its two ends, so that a prompt can be typed inside.
void drawPromptFrame(TextScreen& screen, int topRow, int shade) {
    const BoxGlyphs box = shadeBox(shade);
    const PlacedText frame[] = {
        {topRow, 14, boxTop(box, 49), LineEnd::newLine},
        {topRow + 1, 14, boxSide(box)},
        {topRow + 1, 64, boxSide(box), LineEnd::newLine},
        {topRow + 2, 14, boxBottom(box, 49), LineEnd::newLine},
    };
    drawPlaced(screen, frame);
}

void drawExplanation(TextScreen& screen) {
    const PlacedText texts[] = {
        {3, 5, "This function checks for situations when a pick-3 combination", LineEnd::newLine},
        {4, 5, "is equal to its date expressed in the American format;", LineEnd::newLine},
        {5, 5, "e.g. combination: 911; date: Sept. 11 (9/11 => 911.", LineEnd::newLine},
        {7, 5,
         "*** Default filenames: " + std::string(defaultOutputFileName) + "; " +
             std::string(defaultReportFileName) + ".",
         LineEnd::newLine},
    };
    screen.selectOutputPage(explanationPage);
    screen.showPage(shownPage);
    screen.clear();
    drawPlaced(screen, texts);
    drawPromptFrame(screen, 13, glyph::lightShade);
    screen.copyPage(explanationPage, shownPage);
    screen.selectOutputPage(shownPage);
    screen.showPage(shownPage);
}

// The two names, as typed: the file to check as it is (the default for an
// empty answer), the report upper-cased.
struct FileNames {
    std::string fileToCheck;
    std::string reportFileName;
};

FileNames askFileNames(RunContext& context) {
    TextScreen& screen = context.screen;
    FileNames names;
    screen.moveCursor(14, 15);
    screen.print(" Enter OUTPUT file to check -> ");
    names.fileToCheck = context.editor.readLine();
    if (names.fileToCheck.empty()) names.fileToCheck = defaultOutputFileName;

    drawPromptFrame(screen, 17, glyph::darkShade);
    screen.moveCursor(18, 15);
    screen.print(" Name the CHECK report -> ");
    names.reportFileName = screenReportFileName(context.editor.readLine());
    return names;
}

// The screen's part while a file is checked: the page is cleared for the
// summary once the report is written.
class ScreenCheckStatus final : public CheckStatus {
public:
    explicit ScreenCheckStatus(TextScreen& screen) : screen_(screen) {}
    void reportWritten() override { screen_.clear(); }

private:
    TextScreen& screen_;
};

}  // namespace

void runCheck(RunContext& context) {
    TextScreen& screen = context.screen;
    ScreenCheckStatus status(screen);
    for (;;) {
        context.keys.flushKeys();
        drawExplanation(screen);
        const FileNames names = askFileNames(context);

        screen.clear();
        screen.moveCursor(13, 30);
        screen.print("Checking for winners...");
        screen.newLine();
        // Every pass starts with no entries, after a repeat as after an error
        // that stopped the reading half-way.
        const CheckResult result =
            checkOutputFile(context.channels, names.fileToCheck, names.reportFileName, status);
        if (result.error) {
            showFileErrorScreen(context);
            continue;
        }

        drawSummaryBox(screen, "     Combinations checked:", numberText(result.entryCount),
                       "     Success! Run CHECK again (Y/N)?    ");
        if (answersNo(context.keys.waitKey())) {
            screen.setCursorVisible(true);
            return;
        }
    }
}

}  // namespace kelvodrum
