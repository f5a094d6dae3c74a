#include "services/command_line_files.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

namespace kelvodrum {

namespace {

// A file written through a buffer of 1 MB: small writes reach the system in
// writes of a full buffer, and the rest when the file is closed, so that a
// report of many rows costs a few write() calls instead of six a row. A write
// of half the buffer or more goes through at once and whole, after what the
// buffer held: GENERATE's blocks of years are just over half a megabyte, and one held
// back until the next came would leave two blocks unwritten when the program
// is ended abruptly instead of one. A failed write leaves in the file every
// byte that fit and reports its error, on the write that filled the buffer, the
// large write, or the close.
class BufferedFile final : public ChannelFile {
public:
    static constexpr std::size_t capacity = std::size_t{1} << 20;

    explicit BufferedFile(std::unique_ptr<ChannelFile> file) : file_(std::move(file)) {
        buffer_.reserve(capacity);
    }

    long readBlock(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override {
        return file_->readBlock(offset, buffer, size);
    }
    long write(std::string_view bytes) override {
        const bool large = bytes.size() >= capacity / 2;
        if (large || buffer_.size() + bytes.size() > capacity) {
            if (const int failure = flush(); failure != 0) {
                errno = failure;
                return -1;
            }
        }
        if (large) return writeThrough(bytes);
        buffer_ += bytes;
        return static_cast<long>(bytes.size());
    }
    int close() override {
        const int flushFailure = flush();
        const int closeFailure = file_->close();
        return flushFailure != 0 ? flushFailure : closeFailure;
    }
    int descriptor() const override { return file_->descriptor(); }

private:
    // Writes the bytes to the file, a write that takes only part of them
    // continued with the rest: their count, or what the write that took none
    // gave (-1 with errno set, or 0), every byte before it in the file. The
    // bytes are in the file, or the error is known, when it returns; a rest
    // handed back after a short write could otherwise wait in the buffer.
    long writeThrough(std::string_view bytes) {
        std::string_view rest = bytes;
        while (!rest.empty()) {
            const long taken = file_->write(rest);
            if (taken <= 0) return taken;
            rest.remove_prefix(static_cast<std::size_t>(taken));
        }
        return static_cast<long>(bytes.size());
    }

    // Hands what the buffer holds to the file: 0, or the errno of the failed
    // write. The buffer is empty afterwards either way: what did not fit
    // cannot be written later either.
    int flush() {
        const long written = writeThrough(buffer_);
        const int failure = written < 0 ? errno : written == 0 && !buffer_.empty() ? ENOSPC : 0;
        buffer_.clear();
        return failure;
    }

    std::unique_ptr<ChannelFile> file_;
    std::string buffer_;
};

// The opened file, to be written through a buffer, when it was opened.
FileError buffered(FileError failure, OpenedFile& opened) {
    if (!failure) opened.file = std::make_unique<BufferedFile>(std::move(opened.file));
    return failure;
}

}  // namespace

FileError CommandLineFiles::openForReading(const std::string& name, OpenedFile& opened) {
    const FileError failure =
        name == standardStreamName ? openStandardInput(opened) : system_.openForReading(name, opened);
    if (!failure && lineEnds_) opened.file = kelvodrum::watchLineEnds(std::move(opened.file), lineEnds_);
    return failure;
}

FileError CommandLineFiles::openForWriting(const std::string& name, OpenedFile& opened) {
    if (!writesStandardOutput(name)) return buffered(system_.openForWriting(name, opened), opened);
    const FileError failure = openStandardOutput(opened);
    if (!failure) standardOutputWritten_ = true;
    return buffered(failure, opened);
}

std::optional<FileIdentity> CommandLineFiles::identityOf(const std::string& name, OpenedFor use) {
    return use == OpenedFor::reading ? identityForReading(name) : identityForWriting(name);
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
