// Kelvodrum: simulates pick-3 draws for every day of the year and checks them
// for draws equal to their date. With no arguments it is the full-screen
// program; with arguments, the command line (--help, --version, generate,
// check), which needs no terminal.

#include <cstdio>
#include <memory>
#include <string>

#include "checker/check_run.h"
#include "console/key_input.h"
#include "console/line_editor.h"
#include "console/screen_run.h"
#include "console/terminal/terminal.h"
#include "console/text_screen.h"
#include "generator/clock_seed.h"
#include "generator/generate_run.h"
#include "generator/random_source.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/system_files.h"
#include "shell/command_main.h"
#include "shell/main_menu.h"

int main(int argc, char** argv) {
    using namespace kelvodrum;
    if (argc > 1) return runCommandLine(argc, argv);

    std::string error;
    const std::unique_ptr<Terminal> terminal = Terminal::open(error);
    if (!terminal) {
        std::fprintf(stderr, "%s; kelvodrum --help lists the commands that need no terminal\n",
                     error.c_str());
        return 1;
    }
    TextScreen screen(terminal->columns(), terminal->rows(), *terminal, terminal->cursorVisibleAtStart());
    KeyInput keys(*terminal);
    LineEditor editor(screen, keys);
    ErrorTrap trap;
    SystemFiles systemFiles;
    ScreenNamedFiles files(systemFiles, terminal->glyphSet() == GlyphSet::utf8);
    FileChannels channels(trap, files);
    RunContext run{screen, keys, editor, channels, *terminal};

    RandomSource random;
    SystemClock clock;

    const MenuChoices choices{
        .generate = [&] { runGenerate(run, random, clock); },
        .check = [&] { runCheck(run); },
    };
    return runMainMenu(screen, keys, choices);
}
