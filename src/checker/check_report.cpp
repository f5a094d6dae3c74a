#include "checker/check_report.h"

#include <string>

#include "checker/hit_list.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/number_text.h"

namespace kelvodrum {

namespace {

constexpr int channel = checkReportChannel;
const std::string ruleLine(50, '-');

// A hit row's line number: right-aligned in eight places with its sign
// right before the digits, and never cut.
std::string lineNumberText(std::int32_t index) {
    std::string number = numberString(index);
    if (number.front() == ' ') number.erase(0, 1);
    constexpr std::size_t places = 8;
    if (number.size() < places) number.insert(0, places - number.size(), ' ');
    return number;
}

void writeRule(RunPass& pass, FileChannels& channels) {
    pass([&] {
        channels.tabTo(channel, 1);
        channels.writeText(channel, ruleLine);
        channels.writeLineEnd(channel);
    });
}

void writeHeader(RunPass& pass, FileChannels& channels, std::string_view fileToCheck,
                 std::int32_t entryCount) {
    pass([&] { channels.writeLineEnd(channel); });
    pass([&] {
        channels.tabTo(channel, 15);
        channels.writeText(channel, "Pick3-Equal-to-Date Checking");
        channels.writeLineEnd(channel);
    });
    pass([&] {
        channels.tabTo(channel, 15);
        channels.writeText(channel, "File: ");
        channels.writeText(channel, fileToCheck);
        channels.writeLineEnd(channel);
    });
    pass([&] {
        channels.tabTo(channel, 15);
        channels.writeText(channel, "Total combinations: ");
        channels.writeNumber(channel, entryCount);
        channels.writeLineEnd(channel);
    });
    pass([&] { channels.writeLineEnd(channel); });
    writeRule(pass, channels);
    pass([&] {
        channels.tabTo(channel, 5);
        channels.writeText(channel, "Line #");
        channels.tabTo(channel, 15);
        channels.writeText(channel, "Date");
        channels.tabTo(channel, 25);
        channels.writeText(channel, "Pick3");
        channels.writeLineEnd(channel);
    });
    writeRule(pass, channels);
}

void writeTotals(RunPass& pass, FileChannels& channels, std::int32_t entryCount, std::int32_t hitCount) {
    pass([&] {
        channels.tabTo(channel, 10);
        channels.writeText(channel, "Total Hits:");
        channels.tabTo(channel, 23);
        channels.writeNumber(channel, hitCount);
        channels.writeLineEnd(channel);
    });
    if (hitCount > 0) {
        pass([&] {
            channels.tabTo(channel, 10);
            channels.writeText(channel, "      Odds:");
            channels.tabTo(channel, 23);
            channels.writeNumber(channel, entryCount);
            channels.writeText(channel, "/");
            channels.writeNumber(channel, hitCount);
            channels.writeText(channel, "=");
            channels.writeNumber(channel, hitOdds(entryCount, hitCount));
            channels.writeText(channel, "to 1");
            channels.writeLineEnd(channel);
        });
    } else {
        pass([&] {
            channels.tabTo(channel, 10);
            channels.writeText(channel, "      No hits, no odds to calculate.");
            channels.writeLineEnd(channel);
        });
        pass([&] {
            channels.tabTo(channel, 10);
            channels.writeText(channel, "      Run the program longer...");
            channels.writeLineEnd(channel);
        });
    }
}

}  // namespace

std::int32_t hitOdds(std::int32_t entryCount, std::int32_t hitCount) { return entryCount / hitCount; }

void writeHitRow(RunPass& pass, FileChannels& channels, std::int32_t index, const Entry& entry) {
    pass([&] {
        channels.tabTo(channel, 1);
        channels.writeText(channel, lineNumberText(index));
    });
    pass([&] {
        channels.tabTo(channel, 15);
        channels.writeNumber(channel, entry.date);
        channels.tabTo(channel, 25);
        channels.writeNumber(channel, entry.pick3);
        channels.writeLineEnd(channel);
    });
}

void writeCheckReport(RunPass& pass, FileChannels& channels, std::string_view reportFileName,
                      std::string_view fileToCheck, std::int32_t entryCount, const HitList& hits,
                      std::int32_t& hitCount) {
    pass([&] { channels.openOutput(channel, reportFileName); });
    if (pass.restart()) return;

    writeHeader(pass, channels, fileToCheck, entryCount);
    for (std::size_t position = 0; position < hits.size() && !pass.restart(); ++position) {
        const Hit& hit = hits[position];
        writeHitRow(pass, channels, hit.index, Entry{hit.number, hit.number});
        if (!pass.restart()) ++hitCount;
    }
    writeRule(pass, channels);
    writeTotals(pass, channels, entryCount, hitCount);
    writeRule(pass, channels);
    pass([&] { channels.closeChannel(channel); });
}

}  // namespace kelvodrum
