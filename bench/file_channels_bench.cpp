// The cost of the file channels over the bare system calls they make:
// - an output line as its six pieces (label, two blanks, three digits, line
//   end), each a channel write, beside six bare write() calls of the same
//   bytes to a real file;
// - a 16 MB file read byte by byte through peekByte/skipByte, beside a bare
//   loop of 128-byte pread() blocks that touches every byte.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/system_files.h"

namespace kelvodrum {
namespace {

constexpr int linesPerCycle = 365;
constexpr std::string_view linePieces[] = {"1231", "  ", "9", "1", "1", "\r\n"};

std::string benchFileName(const char* what) {
    return "/tmp/kelvodrum-channels-bench-" + std::to_string(::getpid()) + "-" + what;
}

void ChannelOutputLine(benchmark::State& state) {
    const std::string name = benchFileName("line.DAT");
    ErrorTrap trap;
    SystemFiles systemFiles;
    FileChannels channels(trap, systemFiles);
    channels.openOutput(1, name);
    const int fd = channels.find(1)->descriptor();
    int line = 0;
    for (auto _ : state) {
        channels.writeText(1, linePieces[0]);
        channels.writeText(1, linePieces[1]);
        channels.writeText(1, linePieces[2]);
        channels.writeText(1, linePieces[3]);
        channels.writeText(1, linePieces[4]);
        channels.writeLineEnd(1);
        // Keep the file at one cycle's size, as the bare loop does.
        if (++line == linesPerCycle) {
            line = 0;
            ::lseek(fd, 0, SEEK_SET);
        }
    }
    if (trap.pending()) state.SkipWithError("a channel write failed");
    channels.closeAll();
    std::remove(name.c_str());
}
BENCHMARK(ChannelOutputLine);

void BareWriteOutputLine(benchmark::State& state) {
    const std::string name = benchFileName("bare.DAT");
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    int line = 0;
    bool failed = false;
    for (auto _ : state) {
        for (std::string_view piece : linePieces) {
            failed |= ::write(fd, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size());
        }
        if (++line == linesPerCycle) {
            line = 0;
            ::lseek(fd, 0, SEEK_SET);
        }
    }
    if (failed) state.SkipWithError("a write failed");
    ::close(fd);
    std::remove(name.c_str());
}
BENCHMARK(BareWriteOutputLine);

constexpr std::size_t readFileBytes = 16u << 20;

// A 16 MB file of every byte value, made once for the reading benchmarks.
const std::string& readFileName() {
    static const std::string name = [] {
        const std::string made = benchFileName("read.DAT");
        std::FILE* file = std::fopen(made.c_str(), "wb");
        std::string block(1 << 16, '\0');
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7);
        for (std::size_t written = 0; written < readFileBytes; written += block.size()) {
            std::fwrite(block.data(), 1, block.size(), file);
        }
        std::fclose(file);
        std::atexit([] { std::remove(benchFileName("read.DAT").c_str()); });
        return made;
    }();
    return name;
}

void ChannelByteReader(benchmark::State& state) {
    ErrorTrap trap;
    SystemFiles systemFiles;
    FileChannels channels(trap, systemFiles);
    std::uint64_t sum = 0;
    for (auto _ : state) {
        channels.openInput(5, readFileName());
        InputChannel* channel = channels.inputChannel(5);
        if (channel == nullptr) break;
        for (int byte = channel->peekByte(trap); byte >= 0; byte = channel->peekByte(trap)) {
            sum += static_cast<std::uint64_t>(byte);
            channel->skipByte();
        }
        channels.closeChannel(5);
    }
    benchmark::DoNotOptimize(sum);
    if (trap.pending()) state.SkipWithError("reading failed");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(readFileBytes));
}
BENCHMARK(ChannelByteReader)->Unit(benchmark::kMillisecond);

void BarePreadBlocks(benchmark::State& state) {
    std::uint64_t sum = 0;
    for (auto _ : state) {
        const int fd = ::open(readFileName().c_str(), O_RDONLY | O_CLOEXEC);
        unsigned char block[128];
        std::uint64_t offset = 0;
        for (ssize_t got; (got = ::pread(fd, block, sizeof block, static_cast<off_t>(offset))) > 0;) {
            for (ssize_t i = 0; i < got; ++i) sum += block[i];
            offset += static_cast<std::uint64_t>(got);
        }
        ::close(fd);
    }
    benchmark::DoNotOptimize(sum);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(readFileBytes));
}
BENCHMARK(BarePreadBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvodrum

BENCHMARK_MAIN();
