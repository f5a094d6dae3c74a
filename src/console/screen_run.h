#pragma once

namespace kelvodrum {

class TextScreen;
class KeyInput;
class LineEditor;
class FileChannels;
class ErrorTrap;

// What a GENERATE or CHECK run on the screens works with: the screen, the
// keyboard, the line input field, the file channels and the run's error trap.
struct RunContext {
    TextScreen& screen;
    KeyInput& keys;
    LineEditor& editor;
    FileChannels& channels;
    ErrorTrap& trap;
};

// Arms the run's trap with the file-error screen, the handler of both runs:
// the page cleared in the current colours, the alert, the error texts, then a
// wait for any key, which is left waiting for the run to discard; then every
// channel is closed. When closing fails the screen is shown once more; by
// then every channel is closed, so the second round cannot fail.
void armFileErrorScreen(RunContext& context);

// The file-error screen's page: cleared, the alert sounded, the error texts.
void drawFileErrorScreen(TextScreen& screen);

}  // namespace kelvodrum
