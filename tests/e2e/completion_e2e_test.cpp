// The bash completion script in a real interactive bash on a terminal: Tab
// completes the commands, their options and file names, and offers nothing
// past the last operand a command takes.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/pty_session.h"
#include "support/temp_folder.h"

namespace kelvodrum::e2e {
namespace {

using namespace std::chrono_literals;
using testing::PtySession;
using testing::PtySessionOptions;

// An interactive bash in the folder, with the completion script sourced.
class CompletionE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.write("draws of 2002.DAT", "101  741\r\n");
        const std::string startup =
            folder_.write("startup.bash",
                          "PS1='$ '\nbind 'set bell-style none'\nsource '" KELVODRUM_COMPLETION_SCRIPT "'\n");
        PtySessionOptions options;
        options.program = "/bin/bash";
        options.arguments = {"--noprofile", "--rcfile", startup, "-i"};
        options.workingDirectory = folder_.root().string();
        session_.emplace(options);
        ASSERT_TRUE(session_->waitForText(1, 1, "$ ")) << session_->screenDump();
    }

    // Ctrl+U clears the line for the next case.
    void clearLine() {
        const std::string emptyLine = "$ " + std::string(78, ' ');
        session_->send("\x15");
        ASSERT_TRUE(session_->waitFor([&] { return session_->rowText(1) == emptyLine; }, "an empty line"))
            << session_->screenDump();
    }

    void exitBash() {
        session_->send("exit 0\r");
        EXPECT_TRUE(session_->waitExit(10s).exitedWith(0)) << session_->screenDump();
    }

    testing::TempFolder folder_;
    std::optional<PtySession> session_;
};

TEST_F(CompletionE2eTest, TabCompletesCommandsOptionsAndFileNames) {
    const struct {
        std::string typed;
        std::string completed;
    } cases[] = {
        {"kelvodrum ge\t", "kelvodrum generate "},
        {"kelvodrum generate --s\t", "kelvodrum generate --seed "},
        {"kelvodrum generate -y 3 --ye\t", "kelvodrum generate -y 3 --years "},
        {"kelvodrum ch\t", "kelvodrum check "},
        {"kelvodrum check dr\t", "kelvodrum check draws\\ of\\ 2002.DAT "},
        {"kelvodrum check - dr\t", "kelvodrum check - draws\\ of\\ 2002.DAT "},
        {"kelvodrum check --q\t", "kelvodrum check --quiet "},
        {"kelvodrum hi\t", "kelvodrum history "},
        {"kelvodrum history --dr\t", "kelvodrum history --draw-column "},
        {"kelvodrum history --csv dr\t", "kelvodrum history --csv draws\\ of\\ 2002.DAT "},
        {"kelvodrum --v\t", "kelvodrum --version "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        session_->send(c.typed);
        EXPECT_TRUE(session_->waitForText(1, 1, "$ " + c.completed)) << session_->screenDump();
        clearLine();
    }
    exitBash();
}

TEST_F(CompletionE2eTest, TabOffersNothingPastTheLastOperandOrForAValue) {
    // Two Tabs list what there is to offer below the line, and bash then
    // draws the line again under the list; the X typed after them shows
    // where the line is once both are handled.
    const std::string lines[] = {
        "kelvodrum check a b ",        "kelvodrum check -q - out.CHK ", "kelvodrum check -- -a b ",
        "kelvodrum generate out.DAT ", "kelvodrum generate -y 3 - ",    "kelvodrum generate --years ",
        "kelvodrum generate --at=",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        session_->send(line + "\t\tX");
        EXPECT_TRUE(session_->waitForText(1, 1, "$ " + line + "X")) << session_->screenDump();
        EXPECT_EQ(session_->rowText(2), std::string(80, ' ')) << session_->screenDump();
        clearLine();
    }
    exitBash();
}

}  // namespace
}  // namespace kelvodrum::e2e
