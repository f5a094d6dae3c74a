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
#include "services/number_text.h"
#include "services/run_context.h"
#include "shell/day_table.h"

namespace kelvodrum {

namespace {

constexpr std::string_view defaultOutputFileName = "Kelvodrum.DAT";

// The first screen is composed here while page 1 stays shown.
constexpr int firstScreenPage = 3;

enum class LineEnd { stay, newLine };

// Places screen items, each one statement followed by the trap test.
class ScreenWriter {
public:
    ScreenWriter(RunPass& pass, TextScreen& screen) : pass_(pass), screen_(screen) {}

    void place(int row, int column, std::string_view text, LineEnd end = LineEnd::stay) {
        pass_([&] {
            screen_.moveCursor(row, column);
            screen_.print(text);
            if (end == LineEnd::newLine) screen_.newLine();
        });
    }

private:
    RunPass& pass_;
    TextScreen& screen_;
};

// A double-lined box edge: corner, run of double horizontals, corner.
std::string boxEdge(int leftCorner, int innerWidth, int rightCorner) {
    return charText(leftCorner) + repeatChar(innerWidth, glyph::doubleHorizontal) + charText(rightCorner);
}

void drawFirstScreen(RunPass& pass, TextScreen& screen) {
    pass([&] { screen.selectOutputPage(firstScreenPage); });
    pass([&] { screen.showPage(1); });
    pass([&] { screen.clear(); });

    ScreenWriter writer(pass, screen);
    writer.place(4, 10, "This function simulates random pick-3 combinations", LineEnd::newLine);
    writer.place(5, 10, "for each day of the year, in a continuous cycle.", LineEnd::newLine);
    writer.place(6, 10, "It starts at day 1: 101 (January 01) and ", LineEnd::newLine);
    writer.place(7, 10, "continues all the way to day 365 (December 31).", LineEnd::newLine);
    writer.place(8, 10, "Then, it starts with day 1 again, till day 365...", LineEnd::newLine);
    writer.place(10, 10, "The cycle continues until you press X or F10.", LineEnd::newLine);
    writer.place(12, 10, "*** The dates and pick-3 combinations are saved ", LineEnd::newLine);
    writer.place(13, 10, "to a disk file; default: Kelvodrum.DAT ***", LineEnd::newLine);
    writer.place(20, 14, boxEdge(glyph::doubleDownRight, 39, glyph::doubleDownLeft), LineEnd::newLine);
    writer.place(21, 14, charText(glyph::doubleVertical));
    writer.place(22, 14, charText(glyph::doubleVertical));
    writer.place(21, 54, charText(glyph::doubleVertical));
    writer.place(22, 54, charText(glyph::doubleVertical));
    writer.place(23, 14, boxEdge(glyph::doubleUpRight, 39, glyph::doubleUpLeft), LineEnd::newLine);
    writer.place(21, 15, " Name the OUTPUT file");

    // The composed screen comes into view in one copy.
    pass([&] { screen.copyPage(firstScreenPage, 1); });
    pass([&] { screen.selectOutputPage(1); });
    pass([&] { screen.showPage(1); });
}

void drawRunningScreen(RunPass& pass, TextScreen& screen) {
    pass([&] { screen.clear(); });
    ScreenWriter writer(pass, screen);
    writer.place(10, 14, boxEdge(glyph::doubleDownRight, 40, glyph::doubleDownLeft));
    writer.place(11, 14, charText(glyph::doubleVertical));
    writer.place(12, 14, charText(glyph::doubleVertical));
    writer.place(11, 55, charText(glyph::doubleVertical));
    writer.place(12, 55, charText(glyph::doubleVertical));
    writer.place(13, 14, boxEdge(glyph::doubleUpRight, 40, glyph::doubleUpLeft));
    writer.place(11, 20, "  Press X or F10 to stop ...", LineEnd::newLine);
}

// The frame in black on yellow, then the count and the question in yellow on
// black; inside the frame the cells no text covers keep the cleared colours.
void drawSummary(RunPass& pass, TextScreen& screen, std::int32_t combinationCount) {
    pass([&] {
        screen.moveCursor(10, 15);
        screen.setColor(colour::black, colour::yellow);
        screen.print(boxEdge(glyph::doubleDownRight, 40, glyph::doubleDownLeft));
        screen.newLine();
    });
    ScreenWriter writer(pass, screen);
    writer.place(11, 15, charText(glyph::doubleVertical));
    writer.place(11, 56, charText(glyph::doubleVertical), LineEnd::newLine);
    writer.place(12, 15, charText(glyph::doubleVertical));
    writer.place(12, 56, charText(glyph::doubleVertical), LineEnd::newLine);
    writer.place(13, 15, boxEdge(glyph::doubleUpRight, 40, glyph::doubleUpLeft));
    pass([&] { screen.setColor(colour::yellow, colour::black); });
    pass([&] {
        screen.moveCursor(11, 16);
        screen.print("   Combinations generated:");
        printNumber(screen, combinationCount);
        screen.newLine();
    });
    writer.place(12, 16, "   Success! Run GENERATE again (Y/N)?   ", LineEnd::newLine);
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
        ScreenWriter(pass, screen).place(22, 15, " (Kelvodrum.DAT) ");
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
        drawSummary(pass, screen, combinationCount);
        pass([&] { screen.setColor(colour::yellow, colour::green); });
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
