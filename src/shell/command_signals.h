#pragma once

namespace kelvodrum {

// The signals of the command line.

// A write past the file-size limit fails with EFBIG, a file error, instead
// of ending the program (SIGXFSZ ignored). A write to a pipe whose reader has
// left fails with EPIPE (SIGPIPE ignored): the command then ends by SIGPIPE
// itself when that pipe is its standard output, quietly, as seq and yes end
// when their reader leaves, and reports a named pipe as a file error.
void prepareFileSignals();

// SIGINT (Ctrl+C), SIGTERM and SIGHUP become a request to stop, which
// generate looks at after each year; a second one ends the program at once,
// by that signal, even while a write waits on a reader that has stalled.
// Each is left alone when it was ignored at start-up (nohup, a background
// job of a shell without job control).
void catchEndingSignals();

// The ending signal that asked the command to stop, or 0.
int stopSignal();

// Ends the program by the signal itself, so that the shell that started it
// sees a command ended by that signal (status 128 + N) and stops a script or
// loop too.
[[noreturn]] void endBySignal(int signal);

}  // namespace kelvodrum
