#include "services/error_trap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "services/file_channels.h"

namespace kelvodrum {
namespace {

TEST(ErrorTrap, RaiseKeepsTheLastNumberUntilTestedOrCleared) {
    ErrorTrap trap;
    EXPECT_FALSE(trap.pending());
    trap.raiseError(61);
    trap.raiseError(53);
    EXPECT_TRUE(trap.pending());
    EXPECT_EQ(trap.errorNumber(), 53);
    trap.clearError();
    EXPECT_FALSE(trap.pending());
    EXPECT_EQ(trap.errorNumber(), 0);
}

TEST(ErrorTrap, KeepsTheSystemErrorBehindTheLastNumber) {
    ErrorTrap trap;
    trap.raiseError(FileError{error::permissionDenied, EISDIR});
    EXPECT_EQ(trap.error().systemError, EISDIR);
    trap.raiseError(error::inputPastEnd);
    EXPECT_EQ(trap.errorNumber(), error::inputPastEnd);
    EXPECT_EQ(trap.error().systemError, 0) << "the last raise counts, errno and all";
    trap.raiseError(FileError{error::diskFull, EFBIG});
    trap.clearError();
    EXPECT_FALSE(trap.error());
    EXPECT_EQ(trap.error().systemError, 0);
}

TEST(ErrorTrap, TestRunsTheHandlerOnlyForAPendingError) {
    ErrorTrap trap;
    int handled = 0;
    trap.arm([&] { ++handled; });
    EXPECT_FALSE(trap.testError());
    trap.raiseError(70);
    EXPECT_TRUE(trap.testError());
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(trap.pending());
    EXPECT_FALSE(trap.testError());
    EXPECT_EQ(handled, 1);
}

TEST(ErrorTrap, WithoutAHandlerTheErrorIsDropped) {
    ErrorTrap trap;
    trap.raiseError(70);
    EXPECT_FALSE(trap.testError());
    EXPECT_FALSE(trap.pending());

    int handled = 0;
    trap.arm([&] { ++handled; });
    trap.disarm();
    trap.raiseError(70);
    EXPECT_FALSE(trap.testError());
    EXPECT_EQ(handled, 0);
}

TEST(ErrorTrap, ArmingClearsAPendingError) {
    ErrorTrap trap;
    int handled = 0;
    trap.raiseError(53);
    trap.arm([&] { ++handled; });
    EXPECT_FALSE(trap.testError());
    EXPECT_EQ(handled, 0);
}

TEST(RunPass, TheFailingStatementFinishesThenTheHandlerRunsAndTheRestIsSkipped) {
    ErrorTrap trap;
    std::string trace;
    trap.arm([&] { trace += "[handler]"; });

    FileChannels channels(trap);
    RunPass pass(channels);
    pass([&] { trace += "a"; });
    pass([&] {
        trace += "b";
        trap.raiseError(61);
        trace += "c";
    });
    pass([&] { trace += "d"; });
    pass.test();
    EXPECT_EQ(trace, "abc[handler]");
    EXPECT_TRUE(pass.abandoned());
}

TEST(RunPass, WithoutAHandlerEveryStatementRuns) {
    ErrorTrap trap;
    std::string trace;
    FileChannels channels(trap);
    RunPass pass(channels);
    pass([&] {
        trace += "a";
        trap.raiseError(61);
    })([&] { trace += "b"; });
    EXPECT_EQ(trace, "ab");
    EXPECT_FALSE(pass.abandoned());
    EXPECT_FALSE(trap.pending());
}

}  // namespace
}  // namespace kelvodrum
