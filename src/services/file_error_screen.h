#pragma once

namespace kelvodrum {

class TextScreen;
class KeyInput;
class FileChannels;
class ErrorTrap;

// The handler both runs arm their trap with: the error texts, a wait for any
// key (left waiting), then every channel closed. Shown again if closing fails.
void showFileErrorScreen(TextScreen& screen, KeyInput& keys, FileChannels& channels, ErrorTrap& trap);

}  // namespace kelvodrum
