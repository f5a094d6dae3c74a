/*
 * Runs /bin/sh -i in a PtySession and types the program's command line into it, so the program
 * runs as the shell's job. The options are kept unchanged for startProgram, while the session gets
 * a copy rewritten to start the shell with a "$ " prompt.
 */
#include "support/job_shell.h"

#include <fstream>
#include <stdexcept>

namespace kelvodrum::testing {
namespace {

PtySessionOptions shellOptions(PtySessionOptions options) {
    options.environment.emplace_back("PS1", "$ ");
    options.program = "/bin/sh";
    options.arguments = {"-i"};
    return options;
}

}  // namespace

JobShell::JobShell(PtySessionOptions options)
    : options_(options), session_(shellOptions(std::move(options))) {
    if (!session_.waitForText(1, 1, "$ ")) throw std::runtime_error("the shell showed no prompt");
}

void JobShell::startProgram() {
    std::string commandLine = "'" + options_.program + "'";
    for (const std::string& argument : options_.arguments) commandLine += " '" + argument + "'";
    type(commandLine);
}

std::optional<pid_t> JobShell::job() const {
    const std::string shell = std::to_string(session_.pid());
    // Only the first pid listed is read. With no child, the read fails and nullopt comes back.
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    pid_t child = 0;
    if (children >> child) return child;
    return std::nullopt;
}

}  // namespace kelvodrum::testing
