#pragma once

namespace kelvodrum {

// Whether the program's process group is orphaned: no member has a parent in
// another process group of the same session, so no job-control shell is
// there to continue it after a stop. The kernel does not stop such a group
// for SIGTSTP (POSIX), and a suspend key there must do nothing at all.
//
// The process group is followed up the chain of parents from this process:
// a parent in another group of the session makes it a job that can be
// continued; a parent in another session (or none) before that makes it
// orphaned; a parent in the same group passes the question on to its own
// parent (a shell script that runs the program, `sh -c`). When a parent's
// parent cannot be read (no /proc), the group is taken as not orphaned.
//
// Safe to call from a signal handler: it uses only system calls, and
// open(), read() and close() of /proc/PID/stat.
bool processGroupIsOrphaned();

}  // namespace kelvodrum
