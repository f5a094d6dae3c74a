#pragma once

namespace kelvodrum {

// The program started with arguments: --help, --version, or one of the
// commands that run without a screen. Gives the exit status: 0 done, 1 a file
// error, 2 a usage error. A generate stopped by Ctrl+C ends by SIGINT.
int runCommandLine(int argc, char** argv);

}  // namespace kelvodrum
