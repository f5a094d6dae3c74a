#pragma once

#include <vector>

#include "console/text_screen.h"

namespace kelvodrum::testing {

// Stands in for the terminal: keeps every frame it is asked to show.
class RecordingDisplay final : public Display {
public:
    void present(const ScreenPage& shown) override { frames.push_back(shown); }
    void alert() override { ++alerts; }

    std::vector<ScreenPage> frames;
    int alerts = 0;
};

}  // namespace kelvodrum::testing
