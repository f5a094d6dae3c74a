#include "shell/command_main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace kelvodrum {
namespace {

std::string contents(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string bytes;
    for (int c; (c = std::fgetc(stream)) != EOF;) bytes += static_cast<char>(c);
    return bytes;
}

TEST(CommandMainTest, ALastLineThatCannotBeWrittenNamesItsCause) {
    int closedDescriptor[2];
    ASSERT_EQ(::pipe(closedDescriptor), 0);
    ::close(closedDescriptor[0]);

    std::FILE* full = std::fopen("/dev/full", "w");
    std::FILE* closed = ::fdopen(closedDescriptor[1], "w");
    ::close(closedDescriptor[1]);
    const struct {
        std::FILE* stream;
        CommandOutcome outcome;
        std::string message;
    } cases[] = {
        {full, CommandOutcome::failed, "kelvodrum: standard output: disk full (error 61)\n"},
        {closed, CommandOutcome::failed, "kelvodrum: standard output: is closed (error 51)\n"},
    };
    for (const auto& c : cases) {
        std::FILE* err = std::tmpfile();
        EXPECT_EQ(
            finishWith("365 combinations written to x from seed 1\n", c.stream, err, CommandOutcome::done),
            c.outcome);
        EXPECT_EQ(contents(err), c.message);
        std::fclose(err);
        std::fclose(c.stream);
    }
}

TEST(CommandMainTest, CountsAndNamesAsMessagesSayThem) {
    EXPECT_EQ(countText(0, "entry", "entries"), "0 entries");
    EXPECT_EQ(countText(1, "entry", "entries"), "1 entry");
    EXPECT_EQ(countText(730, "hit", "hits"), "730 hits");
    EXPECT_EQ(shownInputName("-"), "standard input");
    EXPECT_EQ(shownOutputName("-"), "standard output");
    EXPECT_EQ(shownOutputName("./-"), "./-");
    EXPECT_EQ(shownOutputName("b\xC3\xA4r.chk"), "b\xC3\xA4r.chk");
}

}  // namespace
}  // namespace kelvodrum
