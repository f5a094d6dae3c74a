#pragma once

// The program's screens as the end-to-end tests walk them: what each waits
// for, and the keys that take a GENERATE or CHECK run from the main menu to
// its summary. A failure carries the whole screen, as every wait of the
// session's does, to show where the program stood.

#include <gtest/gtest.h>

#include <string>

#include "support/pty_session.h"

namespace kelvodrum::testing {

// The main menu, by its first line of text.
::testing::AssertionResult waitForMainMenu(PtySession& session);

// GENERATE's explanation screen with the name prompt in its frame.
::testing::AssertionResult waitForGeneratePrompt(PtySession& session);
// The box after a GENERATE run with its repeat question.
::testing::AssertionResult waitForGenerateSummary(PtySession& session);
// From the main menu: G, then GENERATE's name prompt.
::testing::AssertionResult openGenerate(PtySession& session);
// From the main menu: G, the name (empty for the default), Enter and at once
// X, so that the run stops after its first year, then the summary.
::testing::AssertionResult generateOneYear(PtySession& session, const std::string& name);

// CHECK's explanation screen with the first prompt waiting for a name.
::testing::AssertionResult waitForCheckFirstPrompt(PtySession& session);
// The second prompt, waiting for the report's name.
::testing::AssertionResult waitForCheckSecondPrompt(PtySession& session);
// The box after a CHECK run with its repeat question.
::testing::AssertionResult waitForCheckSummary(PtySession& session);
// At CHECK's first prompt: both names (empty for the defaults), each with Enter.
::testing::AssertionResult typeCheckNames(PtySession& session, const std::string& fileToCheck,
                                          const std::string& reportName);
// From the main menu: C, both names, then the summary.
::testing::AssertionResult checkFile(PtySession& session, const std::string& fileToCheck,
                                     const std::string& reportName);

}  // namespace kelvodrum::testing
