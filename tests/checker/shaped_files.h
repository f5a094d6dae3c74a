#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "services/file_channels.h"

namespace kelvodrum::testing {

// The files of another store, each read in pieces of at most
// `mostBytesPerRead` bytes (0: as the store gives them), so that a channel's
// blocks end anywhere, and opened with a size `sizeChange` bytes off the real
// one: the file grew (negative) or shrank (positive) after it was opened.
// Reads stay safe from several threads when the store's are.
class ShapedFiles final : public FileStore {
public:
    ShapedFiles(FileStore& files, std::size_t mostBytesPerRead, std::int64_t sizeChange = 0)
        : files_(files), mostBytesPerRead_(mostBytesPerRead), sizeChange_(sizeChange) {}

    FileError openForReading(const std::string& name, OpenedFile& opened) override {
        const FileError failure = files_.openForReading(name, opened);
        if (failure) return failure;
        opened.file = std::make_unique<PiecewiseFile>(std::move(opened.file), mostBytesPerRead_);
        opened.size = static_cast<std::uint64_t>(
            std::max<std::int64_t>(0, static_cast<std::int64_t>(opened.size) + sizeChange_));
        return {};
    }
    FileError openForWriting(const std::string& name, OpenedFile& opened) override {
        return files_.openForWriting(name, opened);
    }

private:
    class PiecewiseFile final : public ChannelFile {
    public:
        PiecewiseFile(std::unique_ptr<ChannelFile> file, std::size_t mostBytesPerRead)
            : file_(std::move(file)), mostBytesPerRead_(mostBytesPerRead) {}
        long readBlock(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override {
            if (mostBytesPerRead_ != 0) size = std::min(size, mostBytesPerRead_);
            return file_->readBlock(offset, buffer, size);
        }
        long write(std::string_view bytes) override { return file_->write(bytes); }
        int close() override { return file_->close(); }
        int descriptor() const override { return file_->descriptor(); }

    private:
        std::unique_ptr<ChannelFile> file_;
        std::size_t mostBytesPerRead_;
    };

    FileStore& files_;
    std::size_t mostBytesPerRead_;
    std::int64_t sizeChange_;
};

}  // namespace kelvodrum::testing
