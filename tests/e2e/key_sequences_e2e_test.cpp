// Control sequences that name no key, typed into the GENERATE name field of
// the real program: malformed ones and ones past the decoder's length limit,
// whole or split across writes, leave the field as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/screen_steps.h"
#include "support/temp_folder.h"

namespace kelvodrum::e2e {
namespace {

using namespace std::chrono_literals;
using testing::openGenerate;
using testing::PtySession;
using testing::PtySessionOptions;
using testing::TempFolder;
using testing::waitForGenerateSummary;
using testing::waitForMainMenu;

const std::string esc = "\x1b";
const std::string overLimit(70, '1');

struct Typed {
    const char* what;
    std::vector<std::string> writes;  // each a write of its own, well within the decoder's timeout
};

TEST(KeySequences, MalformedAndOverlongSequencesLeaveTheNameFieldUnchanged) {
    const TempFolder folder("kelvodrum-keys", TempFolder::Access::owner);
    PtySessionOptions options;
    options.workingDirectory = folder.root().string();
    PtySession session(options);
    ASSERT_TRUE(waitForMainMenu(session));
    ASSERT_TRUE(openGenerate(session));
    session.send("ab");
    ASSERT_TRUE(session.waitForText(22, 32, "ab"));

    const Typed sequences[] = {
        {"a parameter byte after an intermediate byte", {esc + "[1#2A"}},
        {"private, past the limit", {esc + "[?" + std::string(70, '>') + "c"}},
        {"rxvt's Shift form, past the limit", {esc + "[" + overLimit + "$"}},
        {"rxvt's Shift form, split past the limit",
         {esc + "[" + overLimit.substr(0, 66), overLimit.substr(66) + "$"}},
        {"malformed, split past the limit",
         {esc + "[1#" + overLimit.substr(0, 64), overLimit.substr(64) + "A"}},
        {"a string, split at its terminator", {esc + "]0;" + overLimit + esc, "\\"}},
    };
    for (const Typed& typed : sequences) {
        SCOPED_TRACE(typed.what);
        for (const std::string& bytes : typed.writes) {
            session.send(bytes);
            session.pump(1ms);
        }
        // A key after it shows that everything before it was read.
        session.send("c");
        ASSERT_TRUE(session.waitForText(22, 32, "abc")) << session.screenDump();
        EXPECT_TRUE(session.showsText(22, 35, std::string(19, ' '))) << session.screenDump();
        session.send("\x7f");
        ASSERT_TRUE(session.waitForText(22, 32, "ab ")) << session.screenDump();
    }
    EXPECT_EQ(session.bellCount(), 0);

    session.send("\rx");
    ASSERT_TRUE(waitForGenerateSummary(session));
    EXPECT_TRUE(folder.exists("ab"));
}

}  // namespace
}  // namespace kelvodrum::e2e
