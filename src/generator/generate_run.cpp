#include "generator/generate_run.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/key_input.h"
#include "console/line_editor.h"
#include "console/screen_codes.h"
#include "console/text_screen.h"
#include "generator/clock_seed.h"
#include "generator/cycle_limit.h"
#include "generator/output_lines.h"
#include "generator/random_source.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/file_error_screen.h"
#include "services/run_context.h"
#include "services/run_screen.h"
#include "shell/day_table.h"

namespace kelvodrum {

namespace {

constexpr std::string_view defaultOutputFileName = "Kelvodrum.DAT";

// The first screen is composed here while page 1 stays shown.
constexpr int firstScreenPage = 3;

void drawFirstScreen(RunPass& pass, TextScreen& screen) {
    pass([&] { screen.selectOutputPage(firstScreenPage); });
    pass([&] { screen.showPage(1); });
    pass([&] { screen.clear(); });

    placeText(pass, screen, 4, 10, "This function simulates random pick-3 combinations", LineEnd::newLine);
    placeText(pass, screen, 5, 10, "for each day of the year, in a continuous cycle.", LineEnd::newLine);
    placeText(pass, screen, 6, 10, "It starts at day 1: 101 (January 01) and ", LineEnd::newLine);
    placeText(pass, screen, 7, 10, "continues all the way to day 365 (December 31).", LineEnd::newLine);
    placeText(pass, screen, 8, 10, "Then, it starts with day 1 again, till day 365...", LineEnd::newLine);
    placeText(pass, screen, 10, 10, "The cycle continues until you press X or F10.", LineEnd::newLine);
    placeText(pass, screen, 12, 10, "*** The dates and pick-3 combinations are saved ", LineEnd::newLine);
    placeText(pass, screen, 13, 10, "to a disk file; default: Kelvodrum.DAT ***", LineEnd::newLine);
    placeText(pass, screen, 20, 14, doubleLineEdge(glyph::doubleDownRight, 39, glyph::doubleDownLeft),
              LineEnd::newLine);
    placeText(pass, screen, 21, 14, charText(glyph::doubleVertical));
    placeText(pass, screen, 22, 14, charText(glyph::doubleVertical));
    placeText(pass, screen, 21, 54, charText(glyph::doubleVertical));
    placeText(pass, screen, 22, 54, charText(glyph::doubleVertical));
    placeText(pass, screen, 23, 14, doubleLineEdge(glyph::doubleUpRight, 39, glyph::doubleUpLeft),
              LineEnd::newLine);
    placeText(pass, screen, 21, 15, " Name the OUTPUT file");

    // The composed screen comes into view in one copy.
    pass([&] { screen.copyPage(firstScreenPage, 1); });
    pass([&] { screen.selectOutputPage(1); });
    pass([&] { screen.showPage(1); });
}

void drawRunningScreen(RunPass& pass, TextScreen& screen) {
    pass([&] { screen.clear(); });
    placeText(pass, screen, 10, 14, doubleLineEdge(glyph::doubleDownRight, 40, glyph::doubleDownLeft));
    placeText(pass, screen, 11, 14, charText(glyph::doubleVertical));
    placeText(pass, screen, 12, 14, charText(glyph::doubleVertical));
    placeText(pass, screen, 11, 55, charText(glyph::doubleVertical));
    placeText(pass, screen, 12, 55, charText(glyph::doubleVertical));
    placeText(pass, screen, 13, 14, doubleLineEdge(glyph::doubleUpRight, 40, glyph::doubleUpLeft));
    placeText(pass, screen, 11, 20, "  Press X or F10 to stop ...", LineEnd::newLine);
}

}  // namespace

void runGenerate(RunContext& context, RandomSource& random, LocalClock& clock, const DayTable& days) {
    TextScreen& screen = context.screen;
    KeyInput& keys = context.keys;
    FileChannels& channels = context.channels;
    ErrorTrap& trap = context.trap;

    // Each pass is one run from its first screen; a file error ends the pass
    // through the file-error screen and the next pass starts afresh.
    for (;;) {
        keys.flushKeys();
        armFileErrorScreen(context);
        RunPass pass(trap);

        drawFirstScreen(pass, screen);
        placeText(pass, screen, 22, 15, " (Kelvodrum.DAT) ");
        std::string outputFileName;
        pass([&] { outputFileName = context.editor.readLine(); });
        pass([&] {
            if (outputFileName.empty()) outputFileName = defaultOutputFileName;
        });
        if (pass.restart()) continue;

        drawRunningScreen(pass, screen);
        pass([&] { random.seed(clockSeed(random, clock)); });
        std::int32_t combinationCount = 0;
        pass([&] { channels.openOutput(outputChannel, outputFileName); });
        if (pass.restart()) continue;

        // Whole cycles of the year, until a key is found after a cycle.
        std::string stopKey;
        do {
            for (int day = 1; day <= DayTable::dayCount && !pass.restart(); ++day) {
                ++combinationCount;
                pass([&] { writeOutputLine(channels, random, days.label(day)); });
            }
            pass([&] {
                stopKey = keys.pollKey();
                while (keys.keyPending()) keys.pollKey();
            });
        } while (!pass.restart() && stopKey.empty() && anotherCycleFits(combinationCount));
        if (pass.restart()) continue;

        pass([&] {
            screen.clear();
            channels.closeAll();
        });
        drawSummaryBox(pass, screen, "   Combinations generated:", combinationCount,
                       "   Success! Run GENERATE again (Y/N)?   ");
        std::string answer;
        pass([&] { answer = keys.waitKey(); });
        if (pass.restart()) continue;

        if (answer == "n" || answer == "N") {
            screen.setCursorVisible(true);
            // The trap belongs to this run: nothing outside it is caught.
            trap.arm({});
            return;
        }
    }
}

}  // namespace kelvodrum
