#include "generator/output_file.h"

#include <array>
#include <cstddef>

#include "generator/random_source.h"
#include "generator/year_blocks.h"
#include "generator/year_formatters.h"
#include "services/error_trap.h"
#include "services/file_channels.h"

namespace kelvodrum {

namespace dayTable {

namespace {

// Each day's label in order, ten days to a row and each month on rows of its
// own.
// clang-format off
constexpr std::array<std::string_view, dayCount> labels = {
    "101", "102", "103", "104", "105", "106", "107", "108", "109", "110",
    "111", "112", "113", "114", "115", "116", "117", "118", "119", "120",
    "121", "122", "123", "124", "125", "126", "127", "128", "129", "130",
    "131",
    "201", "202", "203", "204", "205", "206", "207", "208", "209", "210",
    "211", "212", "213", "214", "215", "216", "217", "218", "219", "220",
    "221", "222", "223", "224", "225", "226", "227", "228",
    "301", "302", "303", "304", "305", "306", "307", "308", "309", "310",
    "311", "312", "313", "314", "315", "316", "317", "318", "319", "320",
    "321", "322", "323", "324", "325", "326", "327", "328", "329", "330",
    "331",
    "401", "402", "403", "404", "405", "406", "407", "408", "409", "410",
    "411", "412", "413", "414", "415", "416", "417", "418", "419", "420",
    "421", "422", "423", "424", "425", "426", "427", "428", "429", "430",
    "501", "502", "503", "504", "505", "506", "507", "508", "509", "510",
    "511", "512", "513", "514", "515", "516", "517", "518", "519", "520",
    "521", "522", "523", "524", "525", "526", "527", "528", "529", "530",
    "531",
    "601", "602", "603", "604", "605", "606", "607", "608", "609", "610",
    "611", "612", "613", "614", "615", "616", "617", "618", "619", "620",
    "621", "622", "623", "624", "625", "626", "627", "628", "629", "630",
    "701", "702", "703", "704", "705", "706", "707", "708", "709", "710",
    "711", "712", "713", "714", "715", "716", "717", "718", "719", "720",
    "721", "722", "723", "724", "725", "726", "727", "728", "729", "730",
    "731",
    "801", "802", "803", "804", "805", "806", "807", "808", "809", "810",
    "811", "812", "813", "814", "815", "816", "817", "818", "819", "820",
    "821", "822", "823", "824", "825", "826", "827", "828", "829", "830",
    "831",
    "901", "902", "903", "904", "905", "906", "907", "908", "909", "910",
    "911", "912", "913", "914", "915", "916", "917", "918", "919", "920",
    "921", "922", "923", "924", "925", "926", "927", "928", "929", "930",
    "1001", "1002", "1003", "1004", "1005", "1006", "1007", "1008", "1009", "1010",
    "1011", "1012", "1013", "1014", "1015", "1016", "1017", "1018", "1019", "1020",
    "1021", "1022", "1023", "1024", "1025", "1026", "1027", "1028", "1029", "1030",
    "1031",
    "1101", "1102", "1103", "1104", "1105", "1106", "1107", "1108", "1109", "1110",
    "1111", "1112", "1113", "1114", "1115", "1116", "1117", "1118", "1119", "1120",
    "1121", "1122", "1123", "1124", "1125", "1126", "1127", "1128", "1129", "1130",
    "1201", "1202", "1203", "1204", "1205", "1206", "1207", "1208", "1209", "1210",
    "1211", "1212", "1213", "1214", "1215", "1216", "1217", "1218", "1219", "1220",
    "1221", "1222", "1223", "1224", "1225", "1226", "1227", "1228", "1229", "1230",
    "1231",
};
// clang-format on
static_assert(labels.back() == "1231", "the table holds every day of the year");

}  // namespace

std::string_view label(int day) { return labels[static_cast<std::size_t>(day - 1)]; }

}  // namespace dayTable

namespace {

// The digit's text is its number string without the sign place in front: the
// digit alone, one character. So a draw of 0, 0 and 7 is written as "007", the
// zeros in their places and never a blank in place of one.
constexpr std::string_view digitTexts[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr std::string_view labelSeparator = "  ";
constexpr std::string_view lineEnd = "\r\n";

// Whole years in a block: the fewest whose bytes reach half a megabyte, so
// that the command line's buffered file passes each block straight through
// (it holds back only writes under half its 1 MB). Two such blocks, one
// written while the next is drawn, take as much memory as one block of
// 1 MB did, and write as fast as blocks of 1 MB.
constexpr std::size_t blockYears = ((std::size_t{1} << 19) + yearBytes - 1) / yearBytes;

constexpr YearTemplate yearTemplateOfLines = [] {
    YearTemplate year;
    std::size_t at = 0;
    const auto put = [&](std::string_view text) {
        for (const char c : text) year.bytes[at++] = c;
    };
    for (std::size_t day = 0; day < dayTable::labels.size(); ++day) {
        put(dayTable::labels[day]);
        put(labelSeparator);
        for (std::size_t digit = 3 * day; digit < 3 * day + 3; ++digit) {
            year.digitAt[digit] = static_cast<std::uint16_t>(at);
            put("0");
        }
        put(lineEnd);
    }
    // No constant comes out of lines that do not add up to yearBytes.
    if (at != yearBytes) throw "a year of lines is yearBytes long";
    return year;
}();

// After a whole year: the front end decides first (the screen takes its one
// look at the keyboard after every year), then the line count's limit.
bool anotherYearFollows(GenerateStatus& status, std::int32_t lineCount) {
    return status.anotherYear(lineCount) && anotherYearFits(lineCount);
}

std::int32_t writeYearsPieceByPiece(RunPass& pass, OutputChannel& channel, RandomSource& random,
                                    GenerateStatus& status) {
    std::int32_t lineCount = 0;
    for (;;) {
        for (int day = 1; day <= dayTable::dayCount && !pass.abandoned(); ++day) {
            // The count is raised just before its line, with no test between.
            ++lineCount;
            pass([&] { writeOutputLine(pass.channels(), channel, random, dayTable::label(day)); });
        }
        if (pass.abandoned() || !anotherYearFollows(status, lineCount)) return lineCount;
    }
}

std::int32_t writeYearsInBlocks(RunPass& pass, OutputChannel& channel, RandomSource& random,
                                GenerateStatus& status) {
    YearBlocks blocks(random, blockYears, YearBlocks::worthDrawingAhead());
    std::int32_t lineCount = 0;
    for (bool another = true; another;) {
        const char* block = blocks.next();
        std::size_t years = 0;
        while (another && years < blockYears) {
            ++years;
            random.skip(yearDigitCount);
            lineCount += dayTable::dayCount;
            another = anotherYearFollows(status, lineCount);
        }
        // Every year asked for is written out before the years end, so a stop
        // after a year leaves that year whole in the file.
        const std::string_view lines(block, years * yearBytes);
        pass([&] { pass.channels().writeLines(channel, lines); });
        if (pass.abandoned()) return lineCount;
    }
    return lineCount;
}

// Whole years of output lines on the output channel of the pass, 365 lines
// each; after every year the status is asked whether another follows. Gives
// the lines written. The years also end when another would not fit in the
// count, or once a test has found an error.
std::int32_t writeOutputYears(RunPass& pass, RandomSource& random, GenerateStatus& status,
                              LineWrites writes) {
    OutputChannel* channel = nullptr;
    pass([&] { channel = pass.channels().outputChannel(generatedFileChannel); });
    if (channel == nullptr) return 0;
    return writes == LineWrites::eachPiece ? writeYearsPieceByPiece(pass, *channel, random, status)
                                           : writeYearsInBlocks(pass, *channel, random, status);
}

}  // namespace

void writeOutputLine(FileChannels& channels, OutputChannel& channel, RandomSource& random,
                     std::string_view dayLabel) {
    channels.writeText(channel, dayLabel);
    channels.writeText(channel, labelSeparator);
    channels.writeText(channel, digitTexts[random.nextDigit()]);
    channels.writeText(channel, digitTexts[random.nextDigit()]);
    channels.writeText(channel, digitTexts[random.nextDigit()]);
    channels.writeLineEnd(channel);
}

const YearTemplate& yearTemplate() { return yearTemplateOfLines; }

char* formatOutputYear(char* out, RandomSource& random) {
    fastestYearFormatter()(out, random);
    return out + yearBytes;
}

GenerateResult generateOutputFile(FileChannels& channels, std::string_view name, RandomSource& random,
                                  GenerateStatus& status, LineWrites writes) {
    RunPass pass(channels);
    GenerateResult result;
    pass([&] { channels.openOutput(generatedFileChannel, name); });
    if (!pass.abandoned()) result.lineCount = writeOutputYears(pass, random, status, writes);
    if (!pass.abandoned()) {
        status.yearsWritten();
        pass([&] { channels.closeAll(); });
    }
    result.error = pass.error();
    return result;
}

}  // namespace kelvodrum
