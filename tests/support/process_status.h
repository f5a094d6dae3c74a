#pragma once

#include <sys/types.h>

namespace kelvodrum::testing {

// What /proc tells of a process the tests started.

// Whether the process is stopped (state T).
bool processIsStopped(pid_t pid);

// The processor time the process has used so far, user and system, in clock
// ticks.
long processorTicks(pid_t pid);

// Whether the process is blocked in poll() (or ppoll()), as /proc/PID/syscall
// tells.
bool processSleepsInPoll(pid_t pid);

// Whether the process is blocked in write(), as /proc/PID/syscall tells.
bool processSleepsInWrite(pid_t pid);

}  // namespace kelvodrum::testing
