/*
 * Checks that year blocks and the file-writing path give the same bytes and source states as
 * formatting years one after another. yearsInOrder is the reference: it formats consecutive years
 * of yearBytes each from one seeded source. YearBlocks hands out blocks of several years, drawn
 * either on demand or ahead. generateOutputFile asks a GenerateStatus after every year whether to
 * go on.
 */
#include "generator/year_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "generator/output_file.h"
#include "generator/random_source.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "support/memory_files.h"

namespace kelvodrum {
namespace {

constexpr std::int32_t seed = 41209926;

// The first `years` years from the seed, formatted one after another.
std::string yearsInOrder(std::size_t years) {
    RandomSource random;
    random.seed(seed);
    // The buffer holds the years back to back, so year k starts at k * yearBytes.
    std::string bytes(years * yearBytes, '\0');
    for (std::size_t year = 0; year < years; ++year)
        formatOutputYear(bytes.data() + year * yearBytes, random);
    return bytes;
}

TEST(YearBlocks, BlocksFollowOneAnotherWhetherDrawnAheadOrNot) {
    constexpr std::size_t blockYears = 3;
    constexpr std::size_t blockCount = 7;
    const std::string expected = yearsInOrder(blockYears * blockCount);
    for (const bool drawAhead : {false, true}) {
        RandomSource random;
        random.seed(seed);
        // Kept to show that taking blocks leaves the caller's source at its seeded state.
        const std::uint32_t seeded = random.state();
        std::string blocks;
        {
            YearBlocks drawn(random, blockYears, drawAhead);
            for (std::size_t block = 0; block < blockCount; ++block)
                blocks.append(drawn.next(), blockYears * yearBytes);
        }
        EXPECT_EQ(blocks, expected) << "drawn ahead: " << drawAhead;
        EXPECT_EQ(random.state(), seeded) << "the source itself is left alone";
    }
}

// Asks for the given number of years, no more.
class CountedYears final : public GenerateStatus {
public:
    explicit CountedYears(std::int32_t years) : years_(years) {}
    bool anotherYear(std::int32_t lineCount) override {
        ++asked_;
        // It gets the line count so far, so after year k it sees k * 365 and says yes until the
        // last wanted year is done. With 1 year, the one call sees 365 and stops.
        return lineCount < years_ * dayTable::dayCount;
    }
    std::int32_t asked() const { return asked_; }

private:
    std::int32_t years_;
    std::int32_t asked_ = 0;
};

TEST(YearBlocks, TheCommandLinesWriterStopsAfterTheYearAskedForWithTheSourceThere) {
    // Runs that end in the first block, right at a block's end and inside a
    // later block, which the drawing thread has drawn ahead of the writer.
    for (const std::int32_t years : {1, 141, 142, 400}) {
        testing::MemoryFiles files;
        ErrorTrap trap;
        FileChannels channels(trap, files);
        RandomSource random;
        random.seed(seed);
        CountedYears status(years);
        const GenerateResult result =
            generateOutputFile(channels, "out.DAT", random, status, LineWrites::wholeYearsInBlocks);
        EXPECT_FALSE(result.error);
        EXPECT_EQ(result.lineCount, years * dayTable::dayCount);
        EXPECT_EQ(status.asked(), years) << "the status is asked after every year";
        const auto count = static_cast<std::size_t>(years);
        EXPECT_EQ(files.bytes("out.DAT"), yearsInOrder(count)) << years << " years";
        RandomSource after;
        after.seed(seed);
        // The source passed in must end exactly after the digits of the years written, not after
        // any digits drawn ahead for years that never reach the file.
        for (std::size_t year = 0; year < count; ++year) after.skip(yearDigitCount);
        EXPECT_EQ(random.state(), after.state()) << years << " years";
    }
}

}  // namespace
}  // namespace kelvodrum
