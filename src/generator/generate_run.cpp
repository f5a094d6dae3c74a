#include "generator/generate_run.h"

#include <cstdint>
#include <string>

#include "console/ending_signals.h"
#include "console/key_input.h"
#include "console/line_editor.h"
#include "console/screen_layout.h"
#include "console/screen_run.h"
#include "console/text_screen.h"
#include "generator/clock_seed.h"
#include "generator/output_file.h"
#include "generator/random_source.h"
#include "services/file_names.h"
#include "services/number_text.h"

namespace kelvodrum {

namespace {

// The first screen is composed here while page 1 stays shown.
constexpr int firstScreenPage = 3;
constexpr int shownPage = 1;

void drawFirstScreen(TextScreen& screen) {
    const PlacedText texts[] = {
        {4, 10, "This function simulates random pick-3 combinations", LineEnd::newLine},
        {5, 10, "for each day of the year, in a continuous cycle.", LineEnd::newLine},
        {6, 10, "It starts at day 1: 101 (January 01) and ", LineEnd::newLine},
        {7, 10, "continues all the way to day 365 (December 31).", LineEnd::newLine},
        {8, 10, "Then, it starts with day 1 again, till day 365...", LineEnd::newLine},
        {10, 10, "The cycle continues until you press X or F10.", LineEnd::newLine},
        {12, 10, "*** The dates and pick-3 combinations are saved ", LineEnd::newLine},
        {13, 10, "to a disk file; default: " + std::string(defaultOutputFileName) + " ***", LineEnd::newLine},
        {20, 14, boxTop(doubleLineBox, 39), LineEnd::newLine},
        {21, 14, boxSide(doubleLineBox)},
        {22, 14, boxSide(doubleLineBox)},
        {21, 54, boxSide(doubleLineBox)},
        {22, 54, boxSide(doubleLineBox)},
        {23, 14, boxBottom(doubleLineBox, 39), LineEnd::newLine},
        {21, 15, " Name the OUTPUT file"},
    };
    screen.selectOutputPage(firstScreenPage);
    screen.showPage(shownPage);
    screen.clear();
    drawPlaced(screen, texts);
    // The composed screen comes into view in one copy.
    screen.copyPage(firstScreenPage, shownPage);
    screen.selectOutputPage(shownPage);
    screen.showPage(shownPage);
}

void drawRunningScreen(TextScreen& screen) {
    const PlacedText texts[] = {
        {10, 14, boxTop(doubleLineBox, 40)},
        {11, 14, boxSide(doubleLineBox)},
        {12, 14, boxSide(doubleLineBox)},
        {11, 55, boxSide(doubleLineBox)},
        {12, 55, boxSide(doubleLineBox)},
        {13, 14, boxBottom(doubleLineBox, 40)},
        {11, 20, "  Press X or F10 to stop ...", LineEnd::newLine},
    };
    screen.clear();
    drawPlaced(screen, texts);
}

// The screen's part while the years are written: after each year one look at
// the keyboard, where any key ends the years and the keys after it are thrown
// away; once they are written, the page is cleared for the summary. When the
// look finds no key, nothing is thrown away: a key that comes in the instant
// after the look is the stop key of the next year, not a lost key press. A
// signal that asked the program to end stops the years as a key does, with
// the running screen left as it is for the program's end.
class ScreenGenerateStatus final : public GenerateStatus {
public:
    ScreenGenerateStatus(TextScreen& screen, KeyInput& keys, EndingSignals& signals)
        : screen_(screen), keys_(keys), signals_(signals) {}

    bool anotherYear(std::int32_t) override {
        if (signals_.arrived()) return false;
        if (keys_.pollKey().empty()) return true;
        while (keys_.keyPending()) keys_.pollKey();
        return false;
    }
    void yearsWritten() override {
        if (!signals_.arrived()) screen_.clear();
    }

private:
    TextScreen& screen_;
    KeyInput& keys_;
    EndingSignals& signals_;
};

}  // namespace

void runGenerate(RunContext& context, RandomSource& random, LocalClock& clock) {
    TextScreen& screen = context.screen;
    KeyInput& keys = context.keys;
    ScreenGenerateStatus status(screen, keys, context.endingSignals);

    // Each round is one run from its first screen; after a file error and
    // its screen the next round starts afresh.
    for (;;) {
        keys.flushKeys();
        drawFirstScreen(screen);
        screen.moveCursor(22, 15);
        screen.print(" (" + std::string(defaultOutputFileName) + ") ");
        std::string outputFileName = context.editor.readLine();
        if (outputFileName.empty()) outputFileName = defaultOutputFileName;

        drawRunningScreen(screen);
        random.seed(clockSeed(random, clock));
        // A hang-up, SIGTERM or SIGINT stops the years after the one being
        // written, as a key does, so that the file holds whole years; the
        // program then ends by that signal, the file closed.
        context.endingSignals.hold();
        const GenerateResult result =
            generateOutputFile(context.channels, outputFileName, random, status, LineWrites::eachPiece);
        context.endingSignals.release();
        if (result.error) {
            showFileErrorScreen(context);
            continue;
        }

        drawSummaryBox(screen, "   Combinations generated:", numberText(result.lineCount),
                       "   Success! Run GENERATE again (Y/N)?   ");
        if (answersNo(keys.waitKey())) {
            screen.setCursorVisible(true);
            return;
        }
    }
}

}  // namespace kelvodrum
