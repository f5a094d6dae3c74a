#pragma once

// A whole command timed as a process: started the same way for every command
// compared (fork, standard output to /dev/null, exec) and timed from the fork
// to its exit, so that start-up counts alike on both sides.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvodrum::bench {

// Runs the program with its arguments, standard output to /dev/null, bound
// to one processor when asked; gives the seconds from the fork to its exit,
// or a negative number when it did not exit with 0.
inline double timeProcess(const std::vector<std::string>& command, bool oneProcessor) {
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
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the command once per iteration as the iteration's time, and counts
// `bytes` per iteration, so the rate is the command's bytes per second.
inline void timeCommand(benchmark::State& state, std::int64_t bytes, const std::vector<std::string>& command,
                        bool oneProcessor) {
    if (bytes <= 0) {
        state.SkipWithError("cannot write the file");
        return;
    }
    for (auto _ : state) {
        const double seconds = timeProcess(command, oneProcessor);
        if (seconds < 0) {
            state.SkipWithError("the command failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

}  // namespace kelvodrum::bench
