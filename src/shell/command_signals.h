#pragma once

namespace kelvodrum {

// The signals of the command line, which has no terminal of its own to hand
// back.

// A write to a closed pipe or past the file-size limit fails with an error
// (EPIPE, EFBIG) that the command reports, as the screen runs do, instead of
// ending the program.
void ignoreFileSignals();

// Ctrl+C (SIGINT) becomes a request that the command looks at when it can
// stop cleanly. Left alone when SIGINT was ignored at start-up (a background
// job of a shell without job control).
void catchInterrupt();
bool interruptRequested();

// Ends the program by SIGINT itself, so that the shell that started it sees
// an interrupted command (status 130) and stops a script or loop too.
[[noreturn]] void endByInterrupt();

}  // namespace kelvodrum
