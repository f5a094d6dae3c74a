#include "services/command_line_files.h"

#include <unistd.h>

namespace kelvodrum {

FileError CommandLineFiles::openForReading(const std::string& name, OpenedFile& opened) {
    if (name == standardStreamName) return openStandardInput(opened);
    return system_.openForReading(name, opened);
}

FileError CommandLineFiles::openForWriting(const std::string& name, OpenedFile& opened) {
    if (!writesStandardOutput(name)) return system_.openForWriting(name, opened);
    const FileError failure = openStandardOutput(opened);
    if (!failure) standardOutputWritten_ = true;
    return failure;
}

bool writesStandardOutput(const std::string& name) {
    if (name == standardStreamName) return true;
    const std::optional<FileIdentity> file = identityOfName(name);
    return file && file == identityOfDescriptor(STDOUT_FILENO);
}

std::optional<FileIdentity> identityForReading(const std::string& name) {
    return name == standardStreamName ? identityOfDescriptor(STDIN_FILENO) : identityOfName(name);
}

std::optional<FileIdentity> identityForWriting(const std::string& name) {
    return name == standardStreamName ? identityOfDescriptor(STDOUT_FILENO) : identityOfName(name);
}

}  // namespace kelvodrum
