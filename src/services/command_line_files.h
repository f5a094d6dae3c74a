#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/file_channels.h"
#include "services/file_identity.h"
#include "services/line_ends.h"
#include "services/system_files.h"

namespace kelvodrum {

// The name that stands for standard input where a file is read and for
// standard output where one is written.
inline constexpr std::string_view standardStreamName = "-";

// The files of the command line, taken as the tools beside it in a shell
// script take theirs. A name is opened as given. "-" is standard input for
// reading and standard output for writing; so is, for writing, a name of the
// file standard output already is (/dev/stdout, /proc/self/fd/1, the file of
// `> f`), which is written where it stands, neither reopened nor emptied, so
// that `>>` appends and `>` keeps its one offset. Pipes, sockets and
// terminals are not locked. Files are written through a buffer of 1 MB: the
// command line has no screen that a partly written file must match at every
// moment, and a script wants its answer as fast as the system can give it.
class CommandLineFiles final : public FileStore {
public:
    FileError openForReading(const std::string& name, OpenedFile& opened) override;
    FileError openForWriting(const std::string& name, OpenedFile& opened) override;
    // "-" reaches standard input or standard output.
    std::optional<FileIdentity> identityOf(const std::string& name, OpenedFor use) override;

    // Whether a file has been opened for writing on standard output, whose
    // stream then carries that file's bytes.
    bool standardOutputWritten() const { return standardOutputWritten_; }
    // From now on the line ends of the files read are looked at, for
    // readLineFeedsAlone(); other readers need not pay for it.
    void watchLineEnds() {
        if (!lineEnds_) lineEnds_ = std::make_shared<LineEnds>();
    }
    // Whether the files read while the line ends were watched have line
    // feeds and no CR LF.
    bool readLineFeedsAlone() const { return lineEnds_ && lineEnds_->lineFeedsAlone(); }

private:
    SystemFiles system_{Locking::filesThatHoldData};
    bool standardOutputWritten_ = false;
    std::shared_ptr<LineEnds> lineEnds_;
};

// Whether writing to the name goes to standard output: "-", or a name of the
// file standard output is.
bool writesStandardOutput(const std::string& name);

// The file the name reaches when read, or when written: "-" reaches what
// standard input, or standard output, is. Nothing when there is no such
// file yet.
std::optional<FileIdentity> identityForReading(const std::string& name);
std::optional<FileIdentity> identityForWriting(const std::string& name);

}  // namespace kelvodrum
