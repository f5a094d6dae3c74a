/*
 * Draws and erases a one-line progress display using only carriage returns and blanks, plus the
 * text helpers that build its contents. update draws nothing until showAfter has passed and then
 * limits redraws to once per redrawEvery. shownWidth_ remembers the widest text drawn, so that
 * shorter texts and clear can blank everything that was shown.
 */
#include "shell/progress_line.h"

#include <unistd.h>

#include "services/file_channels.h"

namespace kelvodrum {

bool ProgressLine::isTerminal(std::FILE* stream) {
    const int fd = fileno(stream);
    // fileno gives -1 for a stream with no descriptor, which counts as no terminal.
    return fd >= 0 && isatty(fd) == 1;
}

ProgressLine::ProgressLine(std::FILE* stream, bool onTerminal, Clock::time_point start)
    : stream_(stream), onTerminal_(onTerminal), start_(start) {}

ProgressLine::~ProgressLine() { clear(); }

void ProgressLine::update(Clock::time_point now, const std::function<std::string()>& text) {
    if (!onTerminal_ || now - start_ < showAfter) return;
    // The first draw is never throttled, because shownWidth_ is still 0 until then.
    if (shownWidth_ > 0 && now - lastDraw_ < redrawEvery) return;
    std::string line(1, '\r');
    line += text();
    // Counted in bytes, without the leading '\r'.
    const std::size_t width = line.size() - 1;
    // Blanks over what a longer earlier text left.
    if (width < shownWidth_) line.append(shownWidth_ - width, ' ');
    std::fputs(line.c_str(), stream_);
    std::fflush(stream_);
    // Keeps the widest text drawn, so clear covers everything ever shown.
    shownWidth_ = width > shownWidth_ ? width : shownWidth_;
    lastDraw_ = now;
}

void ProgressLine::clear() {
    if (shownWidth_ == 0) return;
    // "\r", then blanks, then "\r": the old text is overwritten and the cursor is left at the
    // start of the line.
    std::string blanks(shownWidth_ + 2, ' ');
    blanks.front() = '\r';
    blanks.back() = '\r';
    std::fputs(blanks.c_str(), stream_);
    std::fflush(stream_);
    shownWidth_ = 0;
}

std::string progressText(unsigned long long part, unsigned long long whole, const char* unit) {
    // A zero whole counts as 100%. 3 of 8 gives 37%, rounded down by integer division.
    const unsigned long long percent = whole == 0 ? 100 : part * 100 / whole;
    return std::to_string(part) + " of " + std::to_string(whole) + " " + unit + " (" +
           std::to_string(percent) + "%)";
}

std::string bytesReadText(const InputChannel& channel) {
    const std::uint64_t bytesRead = channel.bytesConsumed();
    // Only a disk file has a size at open to measure the progress against.
    if (channel.kind() != DeviceKind::disk) return std::to_string(bytesRead) + " bytes read";
    return progressText(bytesRead, channel.sizeAtOpen(), "bytes read");
}

}  // namespace kelvodrum
