/*
 * Each step waits on the PtySession for text at a fixed row and column, and the compound steps
 * send keys and chain those waits. Every step returns the first AssertionResult that failed, so a
 * test can stop where the program stood. GENERATE and CHECK runs both start with one key sent from
 * the main menu. CHECK's prompts are also checked for where the cursor waits, so that a name is
 * sent only once the prompt has put the cursor just after itself.
 */
#include "support/screen_steps.h"

namespace kelvodrum::testing {

::testing::AssertionResult waitForMainMenu(PtySession& session) {
    return session.waitForText(4, 10, "This program simulates random pick-3 combinations");
}

::testing::AssertionResult waitForGeneratePrompt(PtySession& session) {
    ::testing::AssertionResult shown =
        session.waitForText(4, 10, "This function simulates random pick-3 combinations");
    // Each later wait runs only while the earlier ones held, so the result names the first text
    // that never appeared.
    if (shown) shown = session.waitForText(21, 15, " Name the OUTPUT file");
    if (shown) shown = session.waitForText(22, 15, " (Kelvodrum.DAT) ");
    return shown;
}

::testing::AssertionResult waitForGenerateSummary(PtySession& session) {
    return session.waitForText(12, 16, "   Success! Run GENERATE again (Y/N)?   ");
}

::testing::AssertionResult openGenerate(PtySession& session) {
    session.send("g");
    return waitForGeneratePrompt(session);
}

::testing::AssertionResult generateOneYear(PtySession& session, const std::string& name) {
    ::testing::AssertionResult opened = openGenerate(session);
    if (!opened) return opened;
    // With an empty name this sends just "\rx": Enter takes the default, and the x comes in the
    // same write.
    session.send(name + "\rx");
    return waitForGenerateSummary(session);
}

::testing::AssertionResult waitForCheckFirstPrompt(PtySession& session) {
    ::testing::AssertionResult shown =
        session.waitForText(3, 5, "This function checks for situations when a pick-3 combination");
    if (shown) {
        // The prompt is 31 characters from column 15, so a cursor waiting after it sits at column
        // 15 + 31 = 46.
        shown = session.waitFor(
            [&] {
                return session.showsText(14, 15, " Enter OUTPUT file to check -> ") &&
                       session.cursorRow() == 14 && session.cursorColumn() == 46;
            },
            "the first prompt waiting at row 14, column 46");
    }
    return shown;
}

::testing::AssertionResult waitForCheckSecondPrompt(PtySession& session) {
    const ::testing::AssertionResult shown = session.waitFor(
        [&] {
            // The prompt is 26 characters from column 15, so the cursor waits at 15 + 26 = 41.
            return session.showsText(18, 15, " Name the CHECK report -> ") && session.cursorRow() == 18 &&
                   session.cursorColumn() == 41;
        },
        "the second prompt waiting at row 18, column 41");
    return shown;
}

::testing::AssertionResult waitForCheckSummary(PtySession& session) {
    return session.waitForText(12, 16, "     Success! Run CHECK again (Y/N)?    ");
}

::testing::AssertionResult typeCheckNames(PtySession& session, const std::string& fileToCheck,
                                          const std::string& reportName) {
    ::testing::AssertionResult waiting = waitForCheckFirstPrompt(session);
    if (!waiting) return waiting;
    session.send(fileToCheck + "\r");
    // The report's name is typed only after the second prompt shows, so it cannot land in the
    // first prompt's field.
    waiting = waitForCheckSecondPrompt(session);
    if (!waiting) return waiting;
    session.send(reportName + "\r");
    // Nothing is awaited after the report's name; checkFile, or the test, waits for what follows.
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult checkFile(PtySession& session, const std::string& fileToCheck,
                                     const std::string& reportName) {
    session.send("c");
    ::testing::AssertionResult typed = typeCheckNames(session, fileToCheck, reportName);
    if (!typed) return typed;
    return waitForCheckSummary(session);
}

}  // namespace kelvodrum::testing
