/*
 * Checks that a report's file name is upper-cased only after its last slash, so that folders, a
 * name ending in a slash and blanks stay as typed, and that an empty name becomes the default
 * report name.
 */
#include "services/file_names.h"

#include <gtest/gtest.h>

namespace kelvodrum {
namespace {

TEST(ScreenReportFileName, UpperCasesOnlyTheFilesOwnName) {
    EXPECT_EQ(screenReportFileName("report.chk"), "REPORT.CHK");
    EXPECT_EQ(screenReportFileName("results/report.chk"), "results/REPORT.CHK");
    EXPECT_EQ(screenReportFileName("/tmp/a.b/c.chk"), "/tmp/a.b/C.CHK");
    EXPECT_EQ(screenReportFileName("dir/"), "dir/");
    EXPECT_EQ(screenReportFileName("  "), "  ");
    // The code page 437 letters with capitals follow the keyboard's rule.
    EXPECT_EQ(screenReportFileName("d\x84t/\x84.chk"), "d\x84t/\x8E.CHK");
}

TEST(ScreenReportFileName, AnEmptyAnswerIsTheDefaultInItsOwnCase) {
    EXPECT_EQ(screenReportFileName(""), "Kelvodrum.CHK");
}

}  // namespace
}  // namespace kelvodrum
