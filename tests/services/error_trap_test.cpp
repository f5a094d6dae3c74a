/*
 * Checks ErrorTrap, which records the last raised error with its channel and file name. Also
 * checks RunPass, which runs statements one after another and skips the rest once a trap error is
 * pending. A RunPass starts by clearing any pending error and lets the failing statement finish.
 * It keeps the error after taking the pending flag off.
 */
#include "services/error_trap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "services/file_channels.h"
#include "support/memory_files.h"

namespace kelvodrum {
namespace {

TEST(ErrorTrap, KeepsTheLastErrorWithItsErrnoAndFileUntilCleared) {
    ErrorTrap trap;
    EXPECT_FALSE(trap.pending());
    trap.raiseError(FileError{error::permissionDenied, EISDIR}, 1, "out");
    trap.raiseError(FileError{error::inputPastEnd, 0}, 5, "in.DAT");
    EXPECT_TRUE(trap.pending());
    EXPECT_EQ(trap.error().failure.number, error::inputPastEnd);
    EXPECT_EQ(trap.error().failure.systemError, 0) << "the last raise counts, errno and all";
    EXPECT_EQ(trap.error().channel, 5);
    EXPECT_EQ(trap.error().fileName, "in.DAT");

    // A test takes the pending flag off and leaves the error recorded.
    EXPECT_TRUE(trap.testError());
    EXPECT_FALSE(trap.pending());
    EXPECT_FALSE(trap.testError());
    EXPECT_EQ(trap.error().failure.number, error::inputPastEnd);

    trap.clearError();
    // After clearError the record converts to false and its file name is empty.
    EXPECT_FALSE(trap.error());
    EXPECT_EQ(trap.error().fileName, "");
}

TEST(RunPass, TheFailingStatementFinishesThenTheRestIsSkipped) {
    ErrorTrap trap;
    testing::MemoryFiles files;
    FileChannels channels(trap, files);
    trap.raiseError(FileError{error::diskFull, 0}, 1, "before");
    RunPass pass(channels);
    EXPECT_FALSE(trap.pending()) << "a pass starts clear";

    std::string trace;
    pass([&] { trace += "a"; });
    EXPECT_FALSE(pass.abandoned());
    pass([&] {
        trace += "b";
        trap.raiseError(FileError{error::diskFull, ENOSPC}, 1, "out.DAT");
        trace += "c";
    });
    pass([&] { trace += "d"; });
    pass.test();
    // "c" shows that the raising statement runs to its end; the missing "d" shows that the next
    // statement is skipped.
    EXPECT_EQ(trace, "abc");
    EXPECT_TRUE(pass.abandoned());
    EXPECT_EQ(pass.error().failure.systemError, ENOSPC);
    EXPECT_EQ(pass.error().fileName, "out.DAT");
    // The pass has taken the pending flag off, yet it still holds the error.
    EXPECT_FALSE(trap.pending());
}

TEST(RunPass, AChannelErrorNamesItsChannelAndFile) {
    ErrorTrap trap;
    testing::MemoryFiles files;
    FileChannels channels(trap, files);
    RunPass pass(channels);
    // A failed channel open is raised through the same trap and carries channel 5 and the name.
    pass([&] { channels.openInput(5, "missing.DAT"); });
    EXPECT_EQ(pass.error().failure.number, error::fileNotFound);
    EXPECT_EQ(pass.error().channel, 5);
    EXPECT_EQ(pass.error().fileName, "missing.DAT");
}

}  // namespace
}  // namespace kelvodrum
