/*
 * Checks the README splicing against literal expected strings: the block layout that
 * screensSection produces, a replacement that leaves text outside the markers alone, and that
 * splicing an already spliced README changes nothing. It also checks that a README missing a
 * marker, or with them out of order, is refused.
 */
#include "readme_screens.h"

#include <gtest/gtest.h>

namespace kelvodrum::tools {
namespace {

// A section small enough to compare by hand; its markers match screensBeginMarker and
// screensEndMarker, so splicing it twice finds them again.
const std::string section = "<!-- screens:begin -->\nnew\n<!-- screens:end -->";

TEST(ScreensSectionTest, PutsEachCaptureUnderItsHeadingInATextBlock) {
    EXPECT_EQ(screensSection({{"Main menu", "a\n\nb\n"}, {"Summary", "c"}}),
              "<!-- screens:begin -->\n"
              "\n### Main menu\n\n```text\na\n\nb\n```\n"
              "\n### Summary\n\n```text\nc\n```\n"
              "\n<!-- screens:end -->");
}

TEST(ScreensSectionTest, ReplacesOnlyWhatLiesBetweenTheMarkers) {
    const std::string readme =
        "# Title\n\n<!-- screens:begin -->\nold\n```text\nx\n```\n<!-- screens:end -->\n\n## Keys\n";
    EXPECT_EQ(withScreensSection(readme, section),
              "# Title\n\n<!-- screens:begin -->\nnew\n<!-- screens:end -->\n\n## Keys\n");
}

// The second splice has to find the markers that the first one wrote, or the README could not be
// refreshed on later runs.
TEST(ScreensSectionTest, ReplacingTwiceGivesTheSameReadme) {
    const std::string readme = "a\n<!-- screens:begin -->\n<!-- screens:end -->\nb\n";
    const auto once = withScreensSection(readme, section);
    ASSERT_TRUE(once.has_value());
    EXPECT_EQ(withScreensSection(*once, section), once);
}

// The third case holds both markers, but the end marker comes first.
TEST(ScreensSectionTest, RefusesAReadmeWithoutBothMarkersInOrder) {
    for (const std::string readme : {"no markers\n", "<!-- screens:begin -->\nonly the start\n",
                                     "<!-- screens:end -->\nthe end first\n<!-- screens:begin -->\n"}) {
        EXPECT_EQ(withScreensSection(readme, section), std::nullopt) << readme;
    }
}

}  // namespace
}  // namespace kelvodrum::tools
