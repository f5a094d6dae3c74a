#pragma once

#include <string>

namespace kelvodrum {

class TextScreen;
class KeyInput;

// One line typed at the cursor, echoed, with Backspace; Enter ends it.
class LineEditor {
public:
    static constexpr std::size_t maxLength = 10000;

    LineEditor(TextScreen& screen, KeyInput& keys);
    std::string readLine();

private:
    TextScreen& screen_;
    KeyInput& keys_;
};

}  // namespace kelvodrum
