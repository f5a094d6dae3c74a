// The frame renderer on a full yellow-on-green 80x25 menu-like page: a frame
// drawn from an unknown terminal, and a frame with one changed cell (a key's
// echo). Reports the bytes each frame sends next to the time it takes.

#include <benchmark/benchmark.h>

#include <string>

#include "console/terminal/frame_renderer.h"

namespace kelvodrum {
namespace {

// Packs two colour indices into one byte, 14 in the low four bits and 2 above them: 14 + 16 * 2 =
// 46.
constexpr std::uint8_t yellowOnGreen = 14 + 16 * 2;

void write(ScreenPage& page, int row, int column, const std::string& text) {
    // One cell per byte from `column` rightward; the cast keeps bytes above 127 at their own value
    // instead of letting a signed char go negative.
    for (char c : text) page.at(row, column++) = Cell{static_cast<std::uint8_t>(c), yellowOnGreen};
}

ScreenPage menuPage() {
    // Blank cells (code 32) in the same colour, so the whole page shares one attribute and only
    // the codes differ.
    ScreenPage page(80, 25, Cell{32, yellowOnGreen});
    write(page, 1, 5, "\xF8 A pick-3 date simulator \xF8");
    write(page, 2, 5, "\xF8\xF8 Kelvodrum.EXE, version 1.1, October 2002 (2 WE) - 32bit DOS \xF8");
    write(page, 4, 10, "This program simulates random pick-3 combinations");
    write(page, 5, 10, "for each day of the year, in a continuous cycle.");
    write(page, 6, 10, "Then the program checks if a combination is equal to");
    write(page, 7, 10, "its corresponding date in the American format.");
    write(page, 9, 10, "Inspired by the New York lottery drawing 9,1,1 on");
    write(page, 10, 10, "September 11, 2002 (date expressed as 9/11).");
    const std::string rule(33, '\xCD');
    write(page, 15, 16, "\xD5" + rule + "\xB8");
    write(page, 16, 16, "\xB3  Select your choice:            \xB3");
    write(page, 17, 16, "\xC6" + rule + "\xB5 ");
    write(page, 18, 16, "\xB3  <G> Generate dates and pick-3  \xB3");
    write(page, 19, 16, "\xC6" + rule + "\xB5");
    write(page, 20, 16, "\xB3  <C> Check for dates = pick-3   \xB3");
    write(page, 21, 16, "\xC6" + rule + "\xB5");
    write(page, 22, 16, "\xB3  <X> Exit Program               \xB3");
    write(page, 23, 16, "\xD4" + rule + "\xBE");
    return page;
}

void BM_FrameFromUnknownTerminal(benchmark::State& state) {
    const ScreenPage page = menuPage();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Built afresh each round, so every render starts from nothing known about the terminal
        // and sends the whole page.
        FrameRenderer renderer(ColourDepth::sixteen, 25, 80);
        const std::string frame = renderer.render(page);
        // Every round renders the same page, so the last round's size stands for all of them.
        bytes = frame.size();
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_FrameFromUnknownTerminal);

void BM_FrameWithOneChangedCell(benchmark::State& state) {
    ScreenPage page = menuPage();
    page.cursorDrawn = true;
    FrameRenderer renderer(ColourDepth::sixteen, 25, 80);
    // This untimed first render sends the whole page, so the timed renders below only differ from
    // a frame the renderer has already sent.
    benchmark::DoNotOptimize(renderer.render(page));
    std::size_t bytes = 0;
    bool echoed = false;
    for (auto _ : state) {
        // Toggling means each frame differs from the one before: the cell flips between 'X' and a
        // blank, and the cursor moves between (17, 1) and (16, 44).
        echoed = !echoed;
        page.at(16, 44).code = echoed ? 'X' : ' ';
        page.cursorRow = echoed ? 17 : 16;
        page.cursorColumn = echoed ? 1 : 44;
        const std::string frame = renderer.render(page);
        bytes = frame.size();
        benchmark::DoNotOptimize(frame.data());
    }
    // Only the last frame's size is kept; this benchmark reports no byte rate.
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FrameWithOneChangedCell);

}  // namespace
}  // namespace kelvodrum

BENCHMARK_MAIN();
