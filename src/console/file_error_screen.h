#pragma once

namespace kelvodrum {

class TextScreen;

// The screen a file error leaves a run for: the page cleared in the current
// colours, the alert sound, then the error texts.
void drawFileErrorScreen(TextScreen& screen);

}  // namespace kelvodrum
