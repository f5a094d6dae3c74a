#pragma once

namespace kelvodrum {

class TextScreen;
class KeyInput;
class LineEditor;
class FileChannels;
class ErrorTrap;

// What a GENERATE or CHECK run works with: the screen, the keyboard, the
// line input field, the file channels and the run's error trap.
struct RunContext {
    TextScreen& screen;
    KeyInput& keys;
    LineEditor& editor;
    FileChannels& channels;
    ErrorTrap& trap;
};

}  // namespace kelvodrum
