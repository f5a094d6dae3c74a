/*
 * Checks LineEnds, which is fed a file's reads in order and then says whether its lines end in a
 * line feed alone. One CR LF in any read, CRs alone, no line end at all, or only line feeds that
 * start a read all give false.
 */
#include "services/line_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvodrum {
namespace {

// Each string goes to one shared LineEnds as a separate read, so a case can split a line end
// across two reads.
bool lineFeedsAloneIn(const std::vector<std::string>& reads) {
    LineEnds ends;
    for (const std::string& read : reads)
        ends.look(std::span(reinterpret_cast<const std::uint8_t*>(read.data()), read.size()));
    return ends.lineFeedsAlone();
}

TEST(LineEndsTest, LineFeedsAloneOnlyWhereNoCrLfIsSeen) {
    const struct {
        std::vector<std::string> reads;
        bool lineFeedsAlone;
    } cases[] = {
        {{"101  101\n102  555\n"}, true},
        {{"101  101\r\n102  555\r\n"}, false},
        {{"101  101\n102  555\r\n"}, false},  // one CR LF: the file has them
        {{"101  101\r102  555\r"}, false},
        {{"101  101"}, false},
        {{}, false},
        {{"\n", "\n"}, false},  // a line feed that starts a read tells nothing
        {{"101  101\r", "\n102\n"}, true},
        {{"101  101\n", "102  555\r\n"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineFeedsAloneIn(c.reads), c.lineFeedsAlone) << ::testing::PrintToString(c.reads);
}

}  // namespace
}  // namespace kelvodrum
