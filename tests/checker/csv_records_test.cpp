#include "checker/csv_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelvodrum {
namespace {

// Every record as "line:field|field|...".
class Collected final : public CsvRecordSink {
public:
    bool take(const CsvRecord& record) override {
        std::string text = std::to_string(record.line) + ":";
        for (std::size_t i = 0; i < record.fields.size(); ++i)
            text += (i == 0 ? "" : "|") + std::string(record.fields[i]);
        records.push_back(text);
        return records.size() < stopAfter;
    }
    std::vector<std::string> records;
    std::size_t stopAfter = SIZE_MAX;
};

struct Split {
    std::vector<std::string> records;
    CsvFault fault = CsvFault::none;
    std::uint64_t faultLine = 0;
};

// The input read in pieces of `pieceSize` bytes.
Split split(const std::string& input, std::size_t pieceSize) {
    CsvRecords records;
    Collected sink;
    bool going = true;
    for (std::size_t at = 0; going && at < input.size(); at += pieceSize)
        going = records.read(std::string_view(input).substr(at, pieceSize), sink);
    if (going) records.finish(sink);
    return {sink.records, records.fault(), records.faultLine()};
}

TEST(CsvRecordsTest, RecordsAndFaultsAlikeInPiecesOfAnySize) {
    const struct {
        std::string input;
        std::vector<std::string> records;
        CsvFault fault = CsvFault::none;
        std::uint64_t faultLine = 0;
    } cases[] = {
        {"", {}},
        {"a,b\r\nc,d\n", {"1:a|b", "2:c|d"}},
        // A last line without its line end; an empty line is a record of one
        // empty field.
        {"a\n\nb,", {"1:a", "2:", "3:b|"}},
        {"\"x, y\",\"say \"\"911\"\"\",\"\"\n", {"1:x, y|say \"911\"|"}},
        // A line end inside quotes belongs to the field; the next record
        // starts on the line after it.
        {"\"Pick 3\r\nDay\",1\r\nnext\n", {"1:Pick 3\r\nDay|1", "3:next"}},
        // A byte-order mark at the start is no part of the first field;
        // elsewhere it is.
        {"\xEF\xBB\xBF"
         "Draw Date,x\n\xEF\xBB\xBF\n",
         {"1:Draw Date|x", "2:\xEF\xBB\xBF"}},
        {"\xEF\xBB", {"1:\xEF\xBB"}},
        // A CR within an unquoted field is text.
        {"a\rb,c\r\n", {"1:a\rb|c"}},
        {"ok\nab\"c\n", {"1:ok"}, CsvFault::quoteInUnquotedField, 2},
        {"\"ab\"c\n", {}, CsvFault::textAfterClosingQuote, 1},
        {"\"ab\"\rc\n", {}, CsvFault::textAfterClosingQuote, 1},
        {"a\n\"open\n\n", {"1:a"}, CsvFault::unclosedQuote, 2},
    };
    for (const auto& c : cases) {
        for (std::size_t pieceSize :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, c.input.size() + 1}) {
            SCOPED_TRACE(testing::PrintToString(c.input) + " in pieces of " + std::to_string(pieceSize));
            const Split result = split(c.input, pieceSize);
            EXPECT_EQ(result.records, c.records);
            EXPECT_EQ(result.fault, c.fault);
            EXPECT_EQ(result.faultLine, c.faultLine);
        }
    }
}

TEST(CsvRecordsTest, ARecordPastTheLimitIsAFaultWithoutItsBytes) {
    const std::string longLine = "a\n\"" + std::string(csvRecordByteLimit, 'x') + "\"\n";
    const Split result = split(longLine, 65536);
    EXPECT_EQ(result.records, std::vector<std::string>{"1:a"});
    EXPECT_EQ(result.fault, CsvFault::recordTooLong);
    EXPECT_EQ(result.faultLine, 2u);
    // The same where the whole line is in one piece.
    const Split whole = split(longLine, SIZE_MAX);
    EXPECT_EQ(whole.fault, CsvFault::recordTooLong);
    EXPECT_EQ(whole.faultLine, 2u);
    // Exactly at the limit, its LF aside, a line is read whole or in pieces.
    for (const std::size_t pieceSize : {std::size_t{65536}, SIZE_MAX}) {
        EXPECT_EQ(split(std::string(csvRecordByteLimit - 1, 'x') + "\r\n", pieceSize).records.size(), 1u);
        EXPECT_EQ(split(std::string(csvRecordByteLimit, 'x') + "\r\n", pieceSize).fault,
                  CsvFault::recordTooLong);
    }
}

TEST(CsvRecordsTest, FieldsPastThoseKeptAreCountedOnly) {
    // Lines longer than the blocks a line is scanned in, with commas on
    // both sides of the block edges.
    const std::string line = "08/05/2018,232,7,214,7,3156,15,3085,16,  ,  ,05,05";
    for (const std::size_t kept :
         {std::size_t{1}, std::size_t{4}, std::size_t{12}, std::size_t{13}, SIZE_MAX}) {
        SCOPED_TRACE(kept);
        CsvRecords records;
        records.keepFields(kept);
        struct Fields final : CsvRecordSink {
            bool take(const CsvRecord& record) override {
                fields.assign(record.fields.begin(), record.fields.end());
                count = record.fieldCount;
                return true;
            }
            std::vector<std::string> fields;
            std::size_t count = 0;
        } sink;
        ASSERT_TRUE(records.read(line + "\r\n", sink));
        EXPECT_EQ(sink.count, 13u);
        ASSERT_EQ(sink.fields.size(), std::min<std::size_t>(kept, 13));
        EXPECT_EQ(sink.fields.front(), "08/05/2018");
        EXPECT_EQ(sink.fields.back(), kept >= 13   ? "05"
                                      : kept == 4  ? "214"
                                      : kept == 12 ? "05"
                                                   : "08/05/2018");
        // A line with a quote hands over all its fields.
        ASSERT_TRUE(records.read(line + ",\"x\"\n", sink));
        EXPECT_EQ(sink.count, 14u);
        EXPECT_EQ(sink.fields.size(), 14u);
    }
}

TEST(CsvRecordsTest, TheSinkStopsTheReading) {
    CsvRecords records;
    Collected sink;
    sink.stopAfter = 1;
    EXPECT_FALSE(records.read("a\nb\n", sink));
    EXPECT_FALSE(records.read("c\n", sink));
    EXPECT_FALSE(records.finish(sink));
    EXPECT_EQ(sink.records, std::vector<std::string>{"1:a"});
    EXPECT_EQ(records.fault(), CsvFault::none);
}

}  // namespace
}  // namespace kelvodrum
