/*
 * Tests how the command line ends: finishWith writes a last line to a stream and reports a failed
 * write on an error stream, commandFailed turns a file error into an outcome and a message, and
 * countText, shownInputName and shownOutputName shape words for messages. Each test captures the
 * error stream in a temporary file and reads it back with contents.
 */
#include "shell/command_main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

namespace kelvodrum {
namespace {

// Flushes so buffered output reaches the file, then rewinds and reads every byte; the position
// ends at the end, so later writes land after what was read and show up in the next call.
std::string contents(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string bytes;
    for (int c; (c = std::fgetc(stream)) != EOF;) bytes += static_cast<char>(c);
    return bytes;
}

TEST(CommandMainTest, ALastLineThatCannotBeWrittenNamesItsCause) {
    // Ignoring SIGPIPE makes a write into a pipe with no reader fail with EPIPE instead of ending
    // the test process; the old handler comes back at the end.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    int closedPipe[2];
    ASSERT_EQ(::pipe(closedPipe), 0);
    ::close(closedPipe[0]);
    // A second pipe whose write end is closed under its stream after fdopen, so the stream holds a
    // descriptor that no longer exists.
    int closedDescriptor[2];
    ASSERT_EQ(::pipe(closedDescriptor), 0);
    ::close(closedDescriptor[0]);

    std::FILE* full = std::fopen("/dev/full", "w");
    std::FILE* readerGone = ::fdopen(closedPipe[1], "w");
    // The descriptor is closed right after fdopen, so flushing this stream fails on a closed
    // descriptor.
    std::FILE* closed = ::fdopen(closedDescriptor[1], "w");
    ::close(closedDescriptor[1]);
    const struct {
        std::FILE* stream;
        CommandOutcome outcome;
        std::string message;
    } cases[] = {
        {full, CommandOutcome::failed, "kelvodrum: standard output: disk full (error 61)\n"},
        {closed, CommandOutcome::failed, "kelvodrum: standard output: is closed (error 51)\n"},
        // As seq and yes end when their reader leaves: quietly.
        {readerGone, CommandOutcome::brokenPipe, ""},
    };
    // Each stream is given the same last line with done as the outcome to keep; only a failed
    // write may change it.
    for (const auto& c : cases) {
        std::FILE* err = std::tmpfile();
        EXPECT_EQ(
            finishWith("365 combinations written to x from seed 1\n", c.stream, err, CommandOutcome::done),
            c.outcome);
        EXPECT_EQ(contents(err), c.message);
        std::fclose(err);
        // Each stream is closed here; all three were opened for this loop.
        std::fclose(c.stream);
    }
    std::signal(SIGPIPE, previous);
}

// The third argument says whether the name is standard output: with EPIPE, true gives brokenPipe
// and no message, false gives failed and one line.
TEST(CommandMainTest, ABrokenPipeEndsQuietlyOnlyOnStandardOutput) {
    std::FILE* err = std::tmpfile();
    const FileError brokenPipe{75, EPIPE};
    EXPECT_EQ(commandFailed("standard output", brokenPipe, true, err), CommandOutcome::brokenPipe);
    EXPECT_EQ(contents(err), "");
    EXPECT_EQ(commandFailed("fifo", brokenPipe, false, err), CommandOutcome::failed);
    // The first call wrote nothing, so the whole capture is this one line.
    EXPECT_EQ(contents(err), "kelvodrum: fifo: broken pipe (error 75)\n");
    std::fclose(err);
}

// Only a count of exactly 1 takes the singular, so 0 reads "0 entries"; "-" is shown as a standard
// stream, while "./-" and a UTF-8 name stay as typed.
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
