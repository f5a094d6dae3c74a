#include "checker/check_report.h"

#include <new>
#include <string>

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

void writeRule(RunPass& pass) {
    FileChannels& channels = pass.channels();
    pass([&] {
        channels.tabTo(channel, 1);
        channels.writeText(channel, ruleLine);
        channels.writeLineEnd(channel);
    });
}

void writeHeader(RunPass& pass, std::string_view fileToCheck, std::int32_t entryCount) {
    FileChannels& channels = pass.channels();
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
    writeRule(pass);
    pass([&] {
        channels.tabTo(channel, 5);
        channels.writeText(channel, "Line #");
        channels.tabTo(channel, 15);
        channels.writeText(channel, "Date");
        channels.tabTo(channel, 25);
        channels.writeText(channel, "Pick3");
        channels.writeLineEnd(channel);
    });
    writeRule(pass);
}

void writeTotals(RunPass& pass, std::int32_t entryCount, std::int32_t hitCount) {
    FileChannels& channels = pass.channels();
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

// Hands every entry on to the hit list and, every so many entries, tells
// the status how far the reading has come.
class HitsWithStatus final : public EntrySink {
public:
    HitsWithStatus(HitList& hits, const FileChannels& channels, CheckStatus& status)
        : hits_(hits), channels_(channels), status_(status) {}

    bool take(std::int32_t index, Entry entry) override {
        passEntries(index);
        return hits_.take(index, entry);
    }
    std::size_t takeRegularLines(std::int32_t lastIndex, std::span<const Hit> hits) override {
        passEntries(lastIndex);
        return hits_.takeRegularLines(lastIndex, hits);
    }

private:
    // Tells the status once the entries read pass a multiple of the interval.
    void passEntries(std::int32_t lastIndex) {
        constexpr std::int32_t interval = CheckStatus::entriesBetweenReports;
        if (lastIndex / interval != entriesRead_ / interval) {
            if (const InputChannel* reading = channels_.findInput(fileToCheckChannel))
                status_.entriesRead(*reading);
        }
        entriesRead_ = lastIndex;
    }

    HitList& hits_;
    const FileChannels& channels_;
    CheckStatus& status_;
    std::int32_t entriesRead_ = 0;
};

}  // namespace

bool HitList::take(std::int32_t index, Entry entry) {
    if (entry.date != entry.pick3) return true;
    const Hit hit{index, entry.date};
    return takeRegularLines(index, std::span(&hit, 1)) == 1;
}

std::size_t HitList::takeRegularLines(std::int32_t /*lastIndex*/, std::span<const Hit> hits) {
    std::size_t kept = 0;
    try {
        for (; kept < hits.size(); ++kept) hits_.push_back(hits[kept]);
    } catch (const std::bad_alloc&) {
    }
    return kept;
}

std::int32_t hitOdds(std::int32_t entryCount, std::int32_t hitCount) { return entryCount / hitCount; }

void writeHitRow(RunPass& pass, std::int32_t index, const Entry& entry) {
    FileChannels& channels = pass.channels();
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

std::int32_t writeCheckReport(RunPass& pass, std::string_view reportFileName, std::string_view fileToCheck,
                              std::int32_t entryCount, const HitList& hits) {
    FileChannels& channels = pass.channels();
    pass([&] {
        // A report named like the file it reports on would empty that file:
        // the open fails as if the file were still open, and nothing of it
        // is touched.
        if (channels.writingReplaces(reportFileName, fileToCheck)) {
            pass.trap().raiseError(FileError{error::channelAlreadyOpen, 0}, channel, reportFileName);
        } else {
            channels.openOutput(channel, reportFileName);
        }
    });
    if (pass.abandoned()) return 0;

    writeHeader(pass, fileToCheck, entryCount);
    std::int32_t hitCount = 0;
    for (std::size_t position = 0; position < hits.size() && !pass.abandoned(); ++position) {
        const Hit& hit = hits[position];
        writeHitRow(pass, hit.index, Entry{hit.number, hit.number});
        // A row counts once its second test has passed.
        if (!pass.abandoned()) ++hitCount;
    }
    writeRule(pass);
    writeTotals(pass, entryCount, hitCount);
    writeRule(pass);
    pass([&] { pass.channels().closeChannel(channel); });
    return hitCount;
}

CheckResult checkOutputFile(FileChannels& channels, std::string_view fileToCheck,
                            std::string_view reportFileName, CheckStatus& status, const ReadingPlan& plan) {
    RunPass pass(channels);
    CheckResult result;
    HitList hits;
    HitsWithStatus sink(hits, channels, status);
    result.entryCount = readOutputFile(pass, fileToCheck, sink, plan);
    if (!pass.abandoned()) {
        status.fileRead();
        result.hitCount = writeCheckReport(pass, reportFileName, fileToCheck, result.entryCount, hits);
    }
    if (!pass.abandoned()) {
        status.reportWritten();
        pass([&] { channels.closeAll(); });
    }
    result.error = pass.error();
    return result;
}

}  // namespace kelvodrum
