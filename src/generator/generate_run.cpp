#include "generator/generate_run.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/key_input.h"
#include "console/line_editor.h"
#include "console/screen_codes.h"
#include "console/screen_items.h"
#include "console/summary_box.h"
#include "console/text_screen.h"
#include "generator/clock_seed.h"
#include "generator/output_lines.h"
#include "generator/output_years.h"
#include "generator/random_source.h"
#include "services/default_file_names.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/file_error_handler.h"
#include "services/number_text.h"
#include "services/run_context.h"

namespace kelvodrum {

namespace {

// The first screen is composed here while page 1 stays shown.
constexpr int firstScreenPage = 3;

void drawFirstScreen(TextScreen& screen) {
    screen.selectOutputPage(firstScreenPage);
    screen.showPage(1);
    screen.clear();

    placeText(screen, 4, 10, "This function simulates random pick-3 combinations", LineEnd::newLine);
    placeText(screen, 5, 10, "for each day of the year, in a continuous cycle.", LineEnd::newLine);
    placeText(screen, 6, 10, "It starts at day 1: 101 (January 01) and ", LineEnd::newLine);
    placeText(screen, 7, 10, "continues all the way to day 365 (December 31).", LineEnd::newLine);
    placeText(screen, 8, 10, "Then, it starts with day 1 again, till day 365...", LineEnd::newLine);
    placeText(screen, 10, 10, "The cycle continues until you press X or F10.", LineEnd::newLine);
    placeText(screen, 12, 10, "*** The dates and pick-3 combinations are saved ", LineEnd::newLine);
    placeText(screen, 13, 10, "to a disk file; default: " + std::string(defaultOutputFileName) + " ***",
              LineEnd::newLine);
    placeText(screen, 20, 14, doubleLineEdge(glyph::doubleDownRight, 39, glyph::doubleDownLeft),
              LineEnd::newLine);
    placeText(screen, 21, 14, charText(glyph::doubleVertical));
    placeText(screen, 22, 14, charText(glyph::doubleVertical));
    placeText(screen, 21, 54, charText(glyph::doubleVertical));
    placeText(screen, 22, 54, charText(glyph::doubleVertical));
    placeText(screen, 23, 14, doubleLineEdge(glyph::doubleUpRight, 39, glyph::doubleUpLeft),
              LineEnd::newLine);
    placeText(screen, 21, 15, " Name the OUTPUT file");

    // The composed screen comes into view in one copy.
    screen.copyPage(firstScreenPage, 1);
    screen.selectOutputPage(1);
    screen.showPage(1);
}

void drawRunningScreen(TextScreen& screen) {
    screen.clear();
    placeText(screen, 10, 14, doubleLineEdge(glyph::doubleDownRight, 40, glyph::doubleDownLeft));
    placeText(screen, 11, 14, charText(glyph::doubleVertical));
    placeText(screen, 12, 14, charText(glyph::doubleVertical));
    placeText(screen, 11, 55, charText(glyph::doubleVertical));
    placeText(screen, 12, 55, charText(glyph::doubleVertical));
    placeText(screen, 13, 14, doubleLineEdge(glyph::doubleUpRight, 40, glyph::doubleUpLeft));
    placeText(screen, 11, 20, "  Press X or F10 to stop ...", LineEnd::newLine);
}

}  // namespace

void runGenerate(RunContext& context, RandomSource& random, LocalClock& clock) {
    TextScreen& screen = context.screen;
    KeyInput& keys = context.keys;
    FileChannels& channels = context.channels;
    ErrorTrap& trap = context.trap;

    // Each pass is one run from its first screen. The trap is tested after
    // every statement that works on a channel; a file error ends the pass
    // through the file-error screen and the next pass starts afresh.
    for (;;) {
        keys.flushKeys();
        armFileErrorScreen(context);
        RunPass pass(trap);

        drawFirstScreen(screen);
        placeText(screen, 22, 15, " (" + std::string(defaultOutputFileName) + ") ");
        std::string outputFileName = context.editor.readLine();
        if (outputFileName.empty()) outputFileName = defaultOutputFileName;

        drawRunningScreen(screen);
        random.seed(clockSeed(random, clock));
        std::int32_t combinationCount = 0;
        pass([&] { channels.openOutput(generatedFileChannel, outputFileName); });
        if (pass.restart()) continue;

        // Whole cycles of the year, until a key is found after a cycle.
        writeOutputYears(pass, channels, random, combinationCount, [&] {
            const std::string stopKey = keys.pollKey();
            while (keys.keyPending()) keys.pollKey();
            return stopKey.empty();
        });
        if (pass.restart()) continue;

        screen.clear();
        pass([&] { channels.closeAll(); });
        if (pass.restart()) continue;
        drawSummaryBox(screen, "   Combinations generated:", numberText(combinationCount),
                       "   Success! Run GENERATE again (Y/N)?   ");
        const std::string answer = keys.waitKey();

        if (answer == "n" || answer == "N") {
            screen.setCursorVisible(true);
            // The trap belongs to this run: nothing outside it is caught.
            trap.arm({});
            return;
        }
    }
}

}  // namespace kelvodrum
