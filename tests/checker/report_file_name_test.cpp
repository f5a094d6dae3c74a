#include "checker/report_file_name.h"

#include <gtest/gtest.h>

namespace kelvodrum {
namespace {

TEST(ReportFileNameTest, UpperCasesOnlyTheFilesOwnName) {
    EXPECT_EQ(upperCaseFileName("report.chk"), "REPORT.CHK");
    EXPECT_EQ(upperCaseFileName("results/report.chk"), "results/REPORT.CHK");
    EXPECT_EQ(upperCaseFileName("/tmp/a.b/c.chk"), "/tmp/a.b/C.CHK");
    EXPECT_EQ(upperCaseFileName("dir/"), "dir/");
    EXPECT_EQ(upperCaseFileName(""), "");
    EXPECT_EQ(upperCaseFileName("  "), "  ");
    // The code page 437 letters with capitals follow the keyboard's rule.
    EXPECT_EQ(upperCaseFileName("d\x84t/\x84.chk"), "d\x84t/\x8E.CHK");
}

}  // namespace
}  // namespace kelvodrum
