#include "checker/regular_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace kelvodrum {
namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The run found line by line, as the definition reads.
LineRun runLineByLine(const std::string& text, const RunBounds& bounds, std::int32_t firstIndex,
                      std::vector<Hit>& hits, std::size_t hitRoom) {
    LineRun run;
    while (run.lines < bounds.maxLines && run.bytes < bounds.lineStartLimit &&
           startsWithRegularLine(bytesOf(text).subspan(run.bytes))) {
        const std::size_t label = text[run.bytes + 3] == ' ' ? 3 : 4;
        const std::string line = text.substr(run.bytes, label + 7);
        const int date = std::stoi(line.substr(0, label));
        const int draw = std::stoi(line.substr(label + 2, 3));
        if (date == draw) {
            if (hits.size() == hitRoom) break;
            hits.push_back(Hit{firstIndex + run.lines, draw});
        }
        ++run.lines;
        run.bytes += line.size();
    }
    run.hits = hits.size();
    return run;
}

struct ScanCase {
    const char* name;
    std::string text;
    std::int32_t lines;
    std::vector<Hit> hits;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class RegularLinesTest : public ::testing::TestWithParam<ScanCase> {};

// Each case on its own and again after lines that move it across the
// classifiers' 64-byte blocks, with every way of sorting.
TEST_P(RegularLinesTest, FindsTheRunAndItsHitsWithEveryClassifier) {
    const ScanCase& c = GetParam();
    for (const NamedClassifier& way : availableClassifiers()) {
        for (std::size_t before = 0; before < 8; ++before) {
            std::string text;
            for (std::size_t i = 0; i < before; ++i) text += i % 2 == 0 ? "101  741\r\n" : "1231  007\r\n";
            text += c.text;
            std::vector<Hit> hits(64);
            const LineRun run = scanRegularLines(bytesOf(text), RunBounds(), 5, hits, way.classify);
            std::vector<Hit> expectedHits;
            for (const Hit& hit : c.hits)
                expectedHits.push_back(Hit{hit.index + static_cast<std::int32_t>(before), hit.number});
            EXPECT_EQ(run.lines, c.lines + static_cast<std::int32_t>(before))
                << way.name << ", after " << before;
            hits.resize(run.hits);
            EXPECT_EQ(hits, expectedHits) << way.name << ", after " << before;
            std::vector<Hit> reference;
            EXPECT_EQ(run.bytes, runLineByLine(text, RunBounds(), 5, reference, 64).bytes) << way.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RegularLinesTest,
    ::testing::Values(
        ScanCase{"Empty", "", 0, {}}, ScanCase{"OneLine", "101  741\r\n", 1, {}},
        ScanCase{"FourDigitLabel", "1231  007\r\n", 1, {}},
        ScanCase{"HitsOnThreeDigitLabels", "101  741\r\n911  911\r\n930  930\r\n", 3, {{6, 911}, {7, 930}}},
        ScanCase{"FourDigitLabelWithLeadingZeroHits",
                 "0911  911\r\n1911  911\r\n0000  000\r\n",
                 3,
                 {{5, 911}, {7, 0}}},
        ScanCase{"AnyDigitsMakeALabel", "999  000\r\n0000  999\r\n", 2, {}},
        ScanCase{"NoLineFeedAtTheEnd", "101  741\r\n102  203\r", 1, {}},
        ScanCase{"LineCutShort", "101  741\r\n102  20", 1, {}},
        ScanCase{"TwoDigitLabel", "101  741\r\n10  741\r\n102  203\r\n", 1, {}},
        ScanCase{"FiveDigitLabel", "10101  741\r\n", 0, {}}, ScanCase{"OneBlank", "101 741\r\n", 0, {}},
        ScanCase{"ThreeBlanks", "101   741\r\n", 0, {}}, ScanCase{"TabForBlank", "101 \t741\r\n", 0, {}},
        ScanCase{"FourDigitDraw", "101  7410\r\n", 0, {}},
        ScanCase{"LineFeedOnly", "101  741\n102  203\r\n", 0, {}},
        ScanCase{"CarriageReturnOnly", "101  741\r102  203\r\n", 0, {}},
        ScanCase{"EmptyLine", "101  741\r\n\r\n102  203\r\n", 1, {}},
        ScanCase{"CtrlZ",
                 "101  741\r\n\x1A"
                 "102  203\r\n",
                 1,
                 {}},
        ScanCase{"LeadingBlank", " 101  741\r\n", 0, {}},
        ScanCase{"HighBytes", "101  741\r\n\xB1\xB1\xB1  741\r\n", 1, {}},
        ScanCase{"NulBytes", std::string("101  741\r\n\0\0\0  000\r\n", 20), 1, {}}),
    [](const ::testing::TestParamInfo<ScanCase>& test) { return std::string(test.param.name); });

// The text from `start` on, scanned within the bounds with room for `room`
// hits, by each classifier: the same lines, bytes and hits as the
// line-by-line reading.
void expectEveryClassifierReadsAsLineByLine(const std::string& text, std::size_t start,
                                            const RunBounds& bounds, std::size_t room) {
    const std::string from = text.substr(start);
    std::vector<Hit> expectedHits;
    const LineRun expected = runLineByLine(from, bounds, 1, expectedHits, room);
    for (const NamedClassifier& way : availableClassifiers()) {
        std::vector<Hit> hits(room);
        const LineRun run = scanRegularLines(bytesOf(from), bounds, 1, hits, way.classify);
        hits.resize(run.hits);
        ASSERT_EQ(run.lines, expected.lines) << way.name << " from " << start << " in\n" << text;
        ASSERT_EQ(run.bytes, expected.bytes) << way.name << " from " << start;
        ASSERT_EQ(hits, expectedHits) << way.name << " from " << start;
    }
}

// Random lines, most of them regular, many of them hits, some broken a byte
// at a time, scanned from every start with random bounds and hit room, each
// classifier against the line-by-line reading.
TEST(RegularLinesRandomTest, EveryClassifierAgreesWithTheLineByLineReading) {
    std::mt19937 random(911);
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int lines = pick(40);
        for (int i = 0; i < lines; ++i) {
            char line[16];
            const int draw = pick(1000);
            const int label = pick(3) == 0 ? draw : (pick(2) == 0 ? 100 + pick(900) : 1000 + pick(9000));
            const int length =
                std::snprintf(line, sizeof line, pick(8) == 0 ? "%04d  %03d\r\n" : "%d  %03d\r\n",
                              pick(8) == 0 ? draw : label, draw);
            std::string piece(line, static_cast<std::size_t>(length));
            if (pick(12) == 0) piece[static_cast<std::size_t>(pick(length))] = "0 \r\n\t9,\x1A"[pick(8)];
            text += piece;
        }
        RunBounds bounds;
        if (pick(3) == 0) bounds.maxLines = pick(lines + 2);
        if (pick(3) == 0)
            bounds.lineStartLimit = static_cast<std::size_t>(pick(static_cast<int>(text.size()) + 2));
        const std::size_t room = static_cast<std::size_t>(pick(3) == 0 ? pick(4) : 64);
        for (std::size_t start = 0; start < text.size(); start += 1 + static_cast<std::size_t>(pick(20))) {
            expectEveryClassifierReadsAsLineByLine(text, start, bounds, room);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

// Runs of one width in which every line is a hit, so that every line's
// place in the periods read at once, where the masks of their bytes pass
// from one 64-bit word to the next, has one.
TEST(RegularLinesTest, EveryLineOfALongRunIsAHit) {
    for (const std::string line : {"911  911\r\n", "0911  911\r\n"}) {
        for (std::size_t before = 0; before < 3; ++before) {
            std::string text;
            for (std::size_t i = 0; i < before; ++i)
                text += line.size() == 10 ? "1231  007\r\n" : "101  741\r\n";
            for (int i = 0; i < 70; ++i) text += line;
            for (const NamedClassifier& way : availableClassifiers()) {
                std::vector<Hit> hits(80);
                const LineRun run = scanRegularLines(bytesOf(text), RunBounds(), 1, hits, way.classify);
                EXPECT_EQ(run.lines, static_cast<std::int32_t>(before) + 70) << way.name;
                ASSERT_EQ(run.hits, 70u) << way.name << ", " << line.size() << " bytes, after " << before;
                for (std::size_t hit = 0; hit < run.hits; ++hit) {
                    EXPECT_EQ(hits[hit], (Hit{static_cast<std::int32_t>(before + hit) + 1, 911})) << way.name;
                }
            }
        }
    }
}

// A single hit in a run of eleven-byte lines, at each place, among them
// the lines whose labels cross from one 64-bit word of the masks to the
// next (lines 24 and 30 of a period of 32).
TEST(RegularLinesTest, ALoneHitAtEveryPlaceOfALongRun) {
    for (std::size_t place = 0; place < 64; ++place) {
        std::string text;
        for (std::size_t i = 0; i < 64; ++i) text += i == place ? "0911  911\r\n" : "1231  007\r\n";
        for (const NamedClassifier& way : availableClassifiers()) {
            std::vector<Hit> hits(4);
            const LineRun run = scanRegularLines(bytesOf(text), RunBounds(), 1, hits, way.classify);
            EXPECT_EQ(run.lines, 64) << way.name;
            ASSERT_EQ(run.hits, 1u) << way.name << ", hit on line " << place + 1;
            EXPECT_EQ(hits[0], (Hit{static_cast<std::int32_t>(place) + 1, 911})) << way.name;
        }
    }
}

// Long runs of lines of one width, as GENERATE writes them, with hits and
// broken bytes here and there, scanned from every start with random bounds
// and hit room, against the line-by-line reading: the runs are read a
// period of 8 or 16 lines at a time, the lines between them block by block.
TEST(RegularLinesRandomTest, RunsOfOneWidthAgreeWithTheLineByLineReading) {
    std::mt19937 random(1231);
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    for (int round = 0; round < 200; ++round) {
        std::string text;
        for (int runs = 1 + pick(4); runs > 0; --runs) {
            const bool elevens = pick(2) == 0;
            for (int lines = pick(60); lines > 0; --lines) {
                char line[16];
                const int draw = pick(1000);
                const int label = pick(20) == 0 ? draw : (elevens ? 1000 + pick(9000) : 100 + pick(900));
                const int length = std::snprintf(line, sizeof line,
                                                 elevens ? "%04d  %03d\r\n" : "%03d  %03d\r\n", label, draw);
                std::string piece(line, static_cast<std::size_t>(length));
                if (pick(100) == 0)
                    piece[static_cast<std::size_t>(pick(length))] = "0 \r\n\t9,/:\xB0"[pick(10)];
                text += piece;
            }
        }
        RunBounds bounds;
        if (pick(4) == 0) bounds.maxLines = pick(200);
        if (pick(4) == 0)
            bounds.lineStartLimit = static_cast<std::size_t>(pick(static_cast<int>(text.size()) + 2));
        const std::size_t room = static_cast<std::size_t>(pick(3) == 0 ? pick(4) : 256);
        for (std::size_t start = 0; start < text.size(); start += 1 + static_cast<std::size_t>(pick(200))) {
            expectEveryClassifierReadsAsLineByLine(text, start, bounds, room);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace kelvodrum
