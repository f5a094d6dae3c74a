#pragma once

#include <functional>

namespace kelvodrum {

class TextScreen;
class KeyInput;

// What the menu's G and C start.
struct MenuChoices {
    std::function<void()> generate;
    std::function<void()> check;
};

// Shows the main menu and dispatches one key at a time until X; returns the
// exit status.
int runMainMenu(TextScreen& screen, KeyInput& keys, const MenuChoices& choices);

}  // namespace kelvodrum
