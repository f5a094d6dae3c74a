#pragma once

// A whole command timed as a process: started the same way for every command
// compared (fork, standard output to /dev/null, exec) and timed from the fork
// to its exit, so that start-up counts alike on both sides; its peak resident
// memory is read from wait4().

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvodrum::bench {

// What one run of a command gave: the seconds from the fork to its exit, or
// a negative number when it did not exit with 0, and its peak resident
// memory.
struct ProcessRun {
    double seconds = -1;
    double peakMegabytes = 0;
};

// Runs the program with its arguments, standard output to /dev/null, bound
// to one processor when asked.
inline ProcessRun runProcess(const std::vector<std::string>& command, bool oneProcessor) {
    std::vector<char*> arguments;
    for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (oneProcessor) {
            cpu_set_t one;
            CPU_ZERO(&one);
            const int current = ::sched_getcpu();
            const std::size_t processor = current < 0 ? 0 : static_cast<std::size_t>(current);
            CPU_SET(processor, &one);
            if (::sched_setaffinity(0, sizeof one, &one) != 0) ::_exit(126);
        }
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execvp(arguments[0], arguments.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ProcessRun run;
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return run;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

// The seconds of runProcess alone.
inline double timeProcess(const std::vector<std::string>& command, bool oneProcessor) {
    return runProcess(command, oneProcessor).seconds;
}

// Times the command once per iteration as the iteration's time, after
// `beforeEach` (untimed), and counts `bytes` per iteration, so the rate is
// the command's bytes per second; the largest peak memory of its runs is the
// counter peak_rss_MB.
template <typename BeforeEach>
void timeCommand(benchmark::State& state, std::int64_t bytes, const std::vector<std::string>& command,
                 bool oneProcessor, BeforeEach beforeEach) {
    if (bytes <= 0) {
        state.SkipWithError("cannot write the file");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        beforeEach();
        const ProcessRun run = runProcess(command, oneProcessor);
        if (run.seconds < 0) {
            state.SkipWithError("the command failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakMegabytes);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["peak_rss_MB"] = peak;
}

inline void timeCommand(benchmark::State& state, std::int64_t bytes, const std::vector<std::string>& command,
                        bool oneProcessor) {
    timeCommand(state, bytes, command, oneProcessor, [] {});
}

}  // namespace kelvodrum::bench
