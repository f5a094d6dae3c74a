#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace kelvodrum {

class InputChannel;

// A one-line progress display on a stream that is a terminal (standard
// error): drawn only once the work has taken more than a second, redrawn in
// place at most four times a second, and erased at the end, so that nothing
// of it stays behind. Plain text, a carriage return and blanks: no terminal
// control sequences. On a stream that is not a terminal it writes nothing.
class ProgressLine {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds showAfter{1000};
    static constexpr std::chrono::milliseconds redrawEvery{250};

    // Whether the stream is a terminal, where a progress line belongs.
    static bool isTerminal(std::FILE* stream);

    ProgressLine(std::FILE* stream, bool onTerminal, Clock::time_point start);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Draws the text when it is time to; the text is built only then.
    void update(Clock::time_point now, const std::function<std::string()>& text);
    // Erases the line if one is shown.
    void clear();

private:
    std::FILE* stream_;
    bool onTerminal_;
    Clock::time_point start_;
    Clock::time_point lastDraw_{};
    std::size_t shownWidth_ = 0;
};

// "part of whole unit (percent%)", the percentage rounded down.
std::string progressText(unsigned long long part, unsigned long long whole, const char* unit);

// How far a file is read: "N of SIZE bytes read (P%)" for a disk file, "N
// bytes read" for a device, which has no size to show.
std::string bytesReadText(const InputChannel& channel);

}  // namespace kelvodrum
