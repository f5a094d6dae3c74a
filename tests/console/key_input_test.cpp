/*
 * Tests KeyInput over a scripted port that plays the terminal: type queues bytes at once, arrive
 * schedules them at a later clock, and waits, discards and clock record how the port was used.
 * pollKey returns one decoded key or an empty string without sleeping. keyPending decodes but
 * leaves the key queued. waitKey and awaitKey sleep on the port until a key is decoded. flushKeys
 * drops both the queued keys and the bytes still in the terminal.
 */
#include "console/key_input.h"

#include <gtest/gtest.h>

#include "console/scripted_key_port.h"

namespace kelvodrum {
namespace {

using std::chrono::milliseconds;
using testing::ScriptedKeyPort;

// F10 in the zero-then-scan-code form the decoder gives.
const std::string f10{'\0', 68};

class KeyInputTest : public ::testing::Test {
protected:
    ScriptedKeyPort port;
    // Declared after port, so it is constructed after the port it is bound to.
    KeyInput keys{port};
};

TEST_F(KeyInputTest, NothingTypedGivesNoKeyWithoutPausing) {
    EXPECT_EQ(keys.pollKey(), "");
    EXPECT_FALSE(keys.keyPending());
    // No byte waiting means an empty key and not a single sleep on the port.
    EXPECT_EQ(port.waits, 0);
}

TEST_F(KeyInputTest, KeyPendingLeavesTheKeyWaiting) {
    port.type("x");
    EXPECT_TRUE(keys.keyPending());
    EXPECT_TRUE(keys.keyPending());
    EXPECT_EQ(keys.pollKey(), "x");
    EXPECT_EQ(keys.pollKey(), "");
    EXPECT_EQ(port.waits, 0);
}

TEST_F(KeyInputTest, TwoKeysAreTakenOneAtATime) {
    port.type(
        "a"
        "\x1b[21~");
    EXPECT_EQ(keys.pollKey(), "a");
    EXPECT_TRUE(keys.keyPending());
    EXPECT_EQ(keys.pollKey(), f10);
    EXPECT_FALSE(keys.keyPending());
}

TEST_F(KeyInputTest, ReportsBetweenKeysAreSkipped) {
    port.type(
        "\x1b[I"
        "\x1b[<0;3;4M");
    EXPECT_FALSE(keys.keyPending());
    port.type(
        "\x1b[O"
        "q");
    EXPECT_EQ(keys.pollKey(), "q");
}

TEST_F(KeyInputTest, FlushDiscardsQueuedKeysAndWhatTheTerminalHolds) {
    port.type("ab");
    ASSERT_TRUE(keys.keyPending());  // both keys now in the queue
    // These bytes are not read yet, so only the port's discard can drop them.
    port.type("cd");                 // still in the terminal
    keys.flushKeys();
    EXPECT_EQ(port.discards, 1);
    EXPECT_FALSE(keys.keyPending());
    port.type("e");
    EXPECT_EQ(keys.pollKey(), "e");
}

TEST_F(KeyInputTest, FlushForgetsAHalfReadSequence) {
    port.type("\x1b[2");
    // The partial Esc [2 gives no key yet. The flush must also forget it, or the Esc [A typed next
    // would be read as part of it.
    EXPECT_FALSE(keys.keyPending());
    keys.flushKeys();
    port.type("\x1b[A");
    EXPECT_EQ(keys.pollKey(), std::string({'\0', 72}));
}

TEST_F(KeyInputTest, WaitKeyWithAKeyWaitingTakesItWithoutWaiting) {
    port.type("k");
    EXPECT_EQ(keys.waitKey(), "k");
    EXPECT_EQ(port.waits, 0);
}

TEST_F(KeyInputTest, WaitKeySleepsWithoutTimeoutUntilTheKeyComes) {
    const milliseconds start = port.clock;
    port.arrive(start + milliseconds{5000}, "k");
    EXPECT_EQ(keys.waitKey(), "k");
    EXPECT_EQ(port.waits, 1);
    // One wait with no timeout: the scripted clock jumps straight to the arrival at 5000 ms.
    EXPECT_EQ(port.clock, start + milliseconds{5000});
}

TEST_F(KeyInputTest, AwaitKeyLeavesTheKeyWaiting) {
    port.arrive(port.clock + milliseconds{40}, "\x1b[21~");
    keys.awaitKey();
    EXPECT_EQ(port.waits, 1);
    EXPECT_TRUE(keys.keyPending());
    EXPECT_EQ(keys.pollKey(), f10);
}

TEST_F(KeyInputTest, ALoneEscapeWakesTheWaitAtItsDeadline) {
    const milliseconds start = port.clock;
    port.type("\x1b");
    EXPECT_EQ(keys.pollKey(), "");
    EXPECT_EQ(keys.waitKey(), "\x1b");
    EXPECT_EQ(port.waits, 1);
    // A lone Esc bounds the wait by sequenceTimeout, so waitKey wakes at that deadline and returns
    // the Esc.
    EXPECT_EQ(port.clock, start + KeyDecoder::sequenceTimeout);
}

TEST_F(KeyInputTest, ASequenceSplitAcrossReadsIsOneKeyEvenWhileWaiting) {
    port.type("\x1b[2");
    port.arrive(port.clock + milliseconds{10}, "1~");
    EXPECT_EQ(keys.waitKey(), f10);
    EXPECT_EQ(keys.pollKey(), "");
}

TEST_F(KeyInputTest, EverythingWaitingIsReadInOneLook) {
    port.type(std::string(10000, 'z'));
    EXPECT_EQ(keys.pollKey(), "z");
    // All 10000 bytes were read by the first poll, so nothing is left waiting on the port.
    EXPECT_FALSE(port.waiting());
    int count = 1;
    while (keys.pollKey() == "z") ++count;
    EXPECT_EQ(count, 10000);
}

}  // namespace
}  // namespace kelvodrum
