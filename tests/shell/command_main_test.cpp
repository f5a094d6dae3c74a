#include "shell/command_main.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kelvodrum {
namespace {

TEST(CommandMainTest, AFailedPrintIsReportedAsAFileError) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::FILE* err = std::tmpfile();
    EXPECT_FALSE(printLine("365 combinations written to x from seed 1\n", full, err));
    std::fclose(full);

    std::rewind(err);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, err), nullptr);
    EXPECT_STREQ(line, "kelvodrum: standard output: disk full (error 61)\n");
    std::fclose(err);
}

}  // namespace
}  // namespace kelvodrum
