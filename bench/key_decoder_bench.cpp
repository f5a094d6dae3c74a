// Bytes per second through the key decoder for three kinds of input: a paste
// of plain text, a stream of key sequences, and a runaway control string that
// is dropped as it comes. The last must cost about what the others do per
// byte, since it may arrive in many small reads.

#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "console/key_decoder.h"

namespace kelvodrum {
namespace {

using std::chrono::milliseconds;

void decodeInReads(benchmark::State& state, const std::string& input) {
    const auto readSize = static_cast<std::size_t>(state.range(0));
    std::deque<std::string> keys;
    for (auto _ : state) {
        KeyDecoder decoder;
        for (std::size_t at = 0; at < input.size(); at += readSize) {
            decoder.feed(std::string_view(input).substr(at, readSize), milliseconds{0});
            decoder.take(milliseconds{0}, keys);
            keys.clear();
        }
        benchmark::DoNotOptimize(keys);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

void pastedText(benchmark::State& state) {
    std::string text;
    while (text.size() < 1 << 20) text += "Kelvodrum.DAT 9/11 \xc3\xa9t\xc3\xa9 ";
    decodeInReads(state, text);
}

void keySequences(benchmark::State& state) {
    std::string sequences;
    while (sequences.size() < 1 << 20) sequences += "\x1b[21~\x1bOP\x1b[1;5A\x1bx\x1b[<0;10;5M";
    decodeInReads(state, sequences);
}

void runawayString(benchmark::State& state) {
    decodeInReads(state, "\x1b]0;" + std::string(1 << 20, 'x') + "\x07");
}

BENCHMARK(pastedText)->Arg(1)->Arg(4096);
BENCHMARK(keySequences)->Arg(1)->Arg(4096);
BENCHMARK(runawayString)->Arg(1)->Arg(4096);

}  // namespace
}  // namespace kelvodrum

BENCHMARK_MAIN();
