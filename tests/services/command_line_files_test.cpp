/*
 * Checks how CommandLineFiles opens names given on the command line, and how file identities
 * compare. Tests that change standard streams, limits or signals run in a forked child and report
 * through firstFailed, whose exit status names the first check that failed. A return of 100 or 101
 * marks setup that failed before any check, and the parent then reads the files the child left. A
 * name that reaches standard output is appended to where the stream stands, any other name is
 * emptied first, and large writes go straight to the file.
 */
#include "services/command_line_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace kelvodrum {
namespace {

// In a child: 0 when every check held, else the place of the first that did
// not, counted from 1.
int firstFailed(std::initializer_list<bool> checks) {
    // Places start at 1 so that 0 can mean every check held.
    int place = 1;
    for (const bool check : checks) {
        if (!check) return place;
        ++place;
    }
    return 0;
}

// Writes the text to the file the store opens by the name; the error.
FileError writeThrough(CommandLineFiles& files, const std::string& name, std::string_view text) {
    OpenedFile opened;
    const FileError failure = files.openForWriting(name, opened);
    if (failure) return failure;
    // A short write counts as a failure and maps errno into a FileError; the file is closed only
    // after a full write.
    if (opened.file->write(text) != static_cast<long>(text.size())) return fileErrorForErrno(errno);
    opened.file->close();
    return {};
}

class CommandLineFilesTest : public ::testing::Test {
protected:
    testing::TempFolder folder;
};

TEST_F(CommandLineFilesTest, StandardOutputByDashOrByItsOwnFileIsWrittenWhereItStands) {
    const std::string target = folder.path("out.DAT");
    ::link(folder.write("out.DAT", "").c_str(), folder.path("hard.DAT").c_str());
    ::symlink(target.c_str(), folder.path("soft.DAT").c_str());
    for (const std::string& name :
         {std::string("-"), std::string("/dev/stdout"), std::string("/proc/self/fd/1"), target,
          folder.path("hard.DAT"), folder.path("soft.DAT")}) {
        // Reset on each round, since every round appends "new".
        folder.write("out.DAT", "old ");
        // Standard output appends to the file, as `>> out.DAT` leaves it.
        const int status = testing::runInChild([&] {
            const int fd = ::open(target.c_str(), O_WRONLY | O_APPEND);
            if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) return 100;
            CommandLineFiles files;
            // Read before opening, to show that only the open by a standard-output name sets the
            // flag.
            const bool before = files.standardOutputWritten();
            const FileError failure = writeThrough(files, name, "new");
            return firstFailed({writesStandardOutput(name), !before, !failure, files.standardOutputWritten(),
                                ::fcntl(STDOUT_FILENO, F_GETFD) >= 0});
        });
        EXPECT_EQ(status, 0) << name;
        EXPECT_EQ(folder.read("out.DAT"), "old new")
            << name << ": neither emptied nor written from its start";
    }
}

TEST_F(CommandLineFilesTest, AnyOtherNameIsItsOwnFileEmptiedFirst) {
    folder.write("other.DAT", "old bytes");
    const int status = testing::runInChild([&] {
        // Standard output goes to out.DAT, which must stay empty while other.DAT loses its old
        // bytes.
        const int fd = ::open(folder.write("out.DAT", "").c_str(), O_WRONLY);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) return 100;
        CommandLineFiles files;
        const FileError failure = writeThrough(files, folder.path("other.DAT"), "new");
        return firstFailed({!failure, !files.standardOutputWritten()});
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(folder.read("other.DAT"), "new");
    EXPECT_EQ(folder.read("out.DAT"), "");
}

// Small writes wait in the buffer; a block of GENERATE's size (just under the
// buffer's) is in the file as soon as its write returns, after them, so that
// an abrupt end loses at most the block being written.
TEST_F(CommandLineFilesTest, ALargeBlockReachesTheFileAtOnceAfterWhatWasBuffered) {
    CommandLineFiles files;
    OpenedFile opened;
    ASSERT_FALSE(files.openForWriting(folder.path("out.DAT"), opened));
    const std::string block(1'047'760, '7');

    ASSERT_EQ(opened.file->write("head "), 5);
    // The five bytes are still in the buffer.
    EXPECT_EQ(folder.read("out.DAT").size(), 0u);
    ASSERT_EQ(opened.file->write(block), static_cast<long>(block.size()));
    // Worked: the file now holds the 5 buffered bytes followed by the block, 1'047'765 bytes in
    // all.
    EXPECT_EQ(folder.read("out.DAT").size(), 5 + block.size());
    ASSERT_EQ(opened.file->write(block), static_cast<long>(block.size()));
    ASSERT_EQ(opened.file->write(" tail"), 5);
    // Both blocks are in the file, while " tail" waits in the buffer until close.
    EXPECT_EQ(folder.read("out.DAT").size(), 5 + 2 * block.size());
    EXPECT_EQ(opened.file->close(), 0);
    // Compared as a truth value: a difference would print two 2 MB texts.
    EXPECT_TRUE(folder.read("out.DAT") == "head " + block + block + " tail");
}

// A block that meets the file-size limit part of the way is written up to the
// limit and its error comes back from that very write, not from a later one
// after the rest had waited in the buffer.
TEST_F(CommandLineFilesTest, ALargeBlockCutShortByTheSizeLimitFailsAtOnce) {
    const std::string block(1'047'760, '7');
    // Room for the first block plus 600000 bytes of the second.
    constexpr rlim_t limit = 1'047'760 + 600'000;
    const int status = testing::runInChild([&] {
        const rlimit size{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &size);
        // Ignoring SIGXFSZ turns the write past the limit into a -1 return with EFBIG instead of
        // ending the child.
        std::signal(SIGXFSZ, SIG_IGN);
        CommandLineFiles files;
        OpenedFile opened;
        if (files.openForWriting(folder.path("out.DAT"), opened)) return 100;
        const bool first = opened.file->write(block) == static_cast<long>(block.size());
        const long second = opened.file->write(block);
        // errno is saved before close can change it.
        const int error = errno;
        opened.file->close();
        return firstFailed({first, second == -1, error == EFBIG});
    });
    EXPECT_EQ(status, 0);
    // The second write put in the 600000 bytes that fit before failing, so the file is exactly at
    // the limit.
    EXPECT_EQ(folder.read("out.DAT").size(), limit);
}

TEST_F(CommandLineFilesTest, DashReadsStandardInputFromWhereItStands) {
    const std::string name = folder.write("in.DAT", "skip101  911\r\n");
    const int status = testing::runInChild([&] {
        const int fd = ::open(name.c_str(), O_RDONLY);
        // The descriptor is moved past the four bytes "skip" before it becomes standard input.
        if (fd < 0 || ::lseek(fd, 4, SEEK_SET) != 4 || ::dup2(fd, STDIN_FILENO) < 0) return 100;
        CommandLineFiles files;
        OpenedFile opened;
        const FileError failure = files.openForReading("-", opened);
        if (failure) return 101;
        std::uint8_t buffer[32] = {};
        // Although it is given 0, the read starts where standard input stands, so the bytes begin
        // after "skip".
        const long delivered = opened.file->readBlock(0, buffer, sizeof buffer);
        const std::string bytes(reinterpret_cast<const char*>(buffer),
                                static_cast<std::size_t>(std::max(delivered, 0L)));
        return firstFailed({opened.kind == DeviceKind::device, bytes == "101  911\r\n"});
    });
    EXPECT_EQ(status, 0);
}

TEST_F(CommandLineFilesTest, AClosedStandardStreamIsAnErrorWithItsCause) {
    const int status = testing::runInChild([] {
        ::close(STDIN_FILENO);
        ::close(STDOUT_FILENO);
        CommandLineFiles files;
        OpenedFile opened;
        const FileError reading = files.openForReading("-", opened);
        const FileError writing = files.openForWriting("-", opened);
        // Both directions report EBADF, and the failed open leaves the written flag unset.
        return firstFailed({reading.systemError == EBADF, writing.systemError == EBADF,
                            failureDescription(writing) == "is closed", !files.standardOutputWritten()});
    });
    EXPECT_EQ(status, 0);
}

TEST_F(CommandLineFilesTest, IdentityThroughEveryNameOfAFile) {
    const std::string data = folder.write("data.DAT", "101  911\r\n");
    ::link(data.c_str(), folder.path("hard.DAT").c_str());
    ::symlink("data.DAT", folder.path("soft.DAT").c_str());
    const std::string other = folder.write("other.DAT", "101  911\r\n");

    const auto identity = identityForReading(data);
    ASSERT_TRUE(identity);
    EXPECT_TRUE(identity->holdsData());
    // A hard link, a symbolic link and a path through "." all give the file's own identity; a
    // second file with the same bytes does not.
    EXPECT_EQ(identityForWriting(folder.path("hard.DAT")), identity);
    EXPECT_EQ(identityForWriting(folder.path("soft.DAT")), identity);
    EXPECT_EQ(identityForWriting(folder.root().string() + "/./data.DAT"), identity);
    EXPECT_NE(identityForWriting(other), identity);
    // A missing file, and a name with a NUL byte inside it, give no identity at all.
    EXPECT_FALSE(identityForWriting(folder.path("missing.DAT")));
    EXPECT_FALSE(identityForReading(folder.path("nul") + std::string("\0x", 2)));

    const int status = testing::runInChild([&] {
        const int in = ::open(data.c_str(), O_RDONLY);
        if (in < 0 || ::dup2(in, STDIN_FILENO) < 0) return 100;
        return firstFailed(
            {identityForReading("-") == identity, identityForReading("-") != identityForWriting("-")});
    });
    EXPECT_EQ(status, 0);
    // /dev/null has an identity but is not a file that holds data.
    EXPECT_FALSE(identityOfName("/dev/null")->holdsData());
}

}  // namespace
}  // namespace kelvodrum
