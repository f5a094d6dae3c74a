// The bash completion script in a real interactive bash on a terminal: Tab
// completes the commands, their options and file names.

#include <gtest/gtest.h>

#include <string>

#include "support/pty_session.h"
#include "support/temp_folder.h"

namespace kelvodrum::e2e {
namespace {

using namespace std::chrono_literals;
using testing::PtySession;
using testing::PtySessionOptions;

TEST(CompletionE2eTest, TabCompletesCommandsOptionsAndFileNames) {
    testing::TempFolder folder;
    folder.write("draws of 2002.DAT", "101  741\r\n");
    const std::string startup = folder.write(
        "startup.bash", "PS1='$ '\nbind 'set bell-style none'\nsource '" KELVODRUM_COMPLETION_SCRIPT "'\n");
    PtySessionOptions options;
    options.program = "/bin/bash";
    options.arguments = {"--noprofile", "--rcfile", startup, "-i"};
    options.workingDirectory = folder.root().string();
    PtySession session(options);
    ASSERT_TRUE(session.waitForText(1, 1, "$ ")) << session.screenDump();

    const struct {
        std::string typed;
        std::string completed;
    } cases[] = {
        {"kelvodrum ge\t", "kelvodrum generate "},
        {"kelvodrum generate --s\t", "kelvodrum generate --seed "},
        {"kelvodrum generate -y 3 --ye\t", "kelvodrum generate -y 3 --years "},
        {"kelvodrum ch\t", "kelvodrum check "},
        {"kelvodrum check dr\t", "kelvodrum check draws\\ of\\ 2002.DAT "},
        {"kelvodrum hi\t", "kelvodrum history "},
        {"kelvodrum history --dr\t", "kelvodrum history --draw-column "},
        {"kelvodrum history --csv dr\t", "kelvodrum history --csv draws\\ of\\ 2002.DAT "},
        {"kelvodrum --v\t", "kelvodrum --version "},
    };
    const std::string emptyLine = "$ " + std::string(78, ' ');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        session.send(c.typed);
        EXPECT_TRUE(session.waitForText(1, 1, "$ " + c.completed)) << session.screenDump();
        // Ctrl+U clears the line for the next case.
        session.send("\x15");
        ASSERT_TRUE(session.waitFor([&] { return session.rowText(1) == emptyLine; }, "an empty line"))
            << session.screenDump();
    }
    session.send("exit 0\r");
    EXPECT_TRUE(session.waitExit(10s).exitedWith(0)) << session.screenDump();
}

}  // namespace
}  // namespace kelvodrum::e2e
