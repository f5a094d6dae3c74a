#include "support/process_status.h"

#include <sys/syscall.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace kelvodrum::testing {

namespace {

// The fields of /proc/PID/stat from the third (the state) on: the command
// name before them is in brackets and may hold blanks of its own. Empty when
// the process is gone.
std::vector<std::string> statFields(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) return {};
    std::istringstream after(text.substr(nameEnd + 1));
    return {std::istream_iterator<std::string>(after), std::istream_iterator<std::string>()};
}

// Field n of /proc/PID/stat, counted from 1 as proc(5) counts them.
constexpr std::size_t field(std::size_t n) { return n - 3; }

// The number of the system call the process is blocked in, the first field of
// /proc/PID/syscall; -1 while it runs ("running") or once it is gone.
long blockingSystemCall(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    if (!(file >> number)) return -1;
    return number;
}

}  // namespace

bool processIsStopped(pid_t pid) {
    const std::vector<std::string> fields = statFields(pid);
    return !fields.empty() && fields[field(3)] == "T";
}

long processorTicks(pid_t pid) {
    const std::vector<std::string> fields = statFields(pid);
    if (fields.size() <= field(15)) return 0;
    return std::stol(fields[field(14)]) + std::stol(fields[field(15)]);
}

bool processSleepsInPoll(pid_t pid) {
    const long number = blockingSystemCall(pid);
#if defined(SYS_poll)
    // Newer architectures (arm64 among them) have ppoll() alone.
    if (number == SYS_poll) return true;
#endif
    return number == SYS_ppoll;
}

bool processSleepsInWrite(pid_t pid) { return blockingSystemCall(pid) == SYS_write; }

}  // namespace kelvodrum::testing
