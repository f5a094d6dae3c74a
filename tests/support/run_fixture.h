#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "console/key_input.h"
#include "console/line_editor.h"
#include "console/recording_display.h"
#include "console/screen_run.h"
#include "console/scripted_key_port.h"
#include "console/text_screen.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/system_files.h"
#include "support/scripted_ending_signals.h"
#include "support/temp_folder.h"

namespace kelvodrum::testing {

// A GENERATE or CHECK run on the screens and the command that stands for it
// on the command line, in a folder of their own that is the current folder
// meanwhile, so that default names land there. The screen run starts as the
// menu starts it (page 1 shown and written, yellow on green, cursor hidden)
// with scripted keys; the command's standard output and error are caught.
class RunFixture : public ::testing::Test {
protected:
    RunFixture() {
        screen.setColor(14, 2);
        screen.setCursorVisible(false);
    }
    ~RunFixture() override {
        std::fclose(out);
        std::fclose(err);
    }
    void SetUp() override {
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder.path(""));
    }
    void TearDown() override { std::filesystem::current_path(previousFolder); }

    // Keys that arrive the given milliseconds after the start; the clock moves
    // only while the run waits for a key, so each wait ends when they come.
    void typeAt(int millisecondsFromStart, std::string bytes) {
        port.arrive(port.clock + std::chrono::milliseconds(millisecondsFromStart), std::move(bytes));
    }

    static std::string contents(std::FILE* stream) {
        std::fflush(stream);
        std::rewind(stream);
        std::string bytes;
        for (int c; (c = std::fgetc(stream)) != EOF;) bytes += static_cast<char>(c);
        return bytes;
    }
    std::string standardOutput() { return contents(out); }
    std::string standardError() { return contents(err); }

    TempFolder folder;
    std::filesystem::path previousFolder;
    RecordingDisplay display;
    TextScreen screen{80, 25, display, true};
    ScriptedKeyPort port;
    KeyInput keys{port};
    LineEditor editor{screen, keys};
    ErrorTrap trap;
    SystemFiles systemFiles;
    FileChannels channels{trap, systemFiles};
    ScriptedEndingSignals endingSignals;
    RunContext context{screen, keys, editor, channels, endingSignals};
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
};

}  // namespace kelvodrum::testing
