#pragma once

namespace kelvodrum {

class TextScreen;
class KeyInput;
class FileChannels;
class ErrorTrap;
struct RunContext;

// The handler both runs arm their trap with: the error texts, a wait for any
// key (left waiting), then every channel closed. Shown again if closing fails.
void showFileErrorScreen(TextScreen& screen, KeyInput& keys, FileChannels& channels, ErrorTrap& trap);

// Arms the run's trap with the file-error screen on the run's own screen,
// keyboard and channels.
void armFileErrorScreen(RunContext& context);

}  // namespace kelvodrum
