#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "checker/hit_reading.h"
#include "checker/output_file_reader.h"
#include "checker/shaped_files.h"
#include "services/error_trap.h"
#include "services/file_channels.h"
#include "services/system_files.h"

namespace kelvodrum::testing {

using EntryPairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Keeps every entry the reader hands over, read field by field, and checks
// that they come numbered 1, 2, 3 and so on; only for the exact plan, which
// hands over no runs of regular lines.
class EntryRecorder final : public EntrySink {
public:
    bool take(std::int32_t index, Entry entry) override {
        if (index != static_cast<std::int32_t>(pairs.size()) + 1) indexesInOrder = false;
        pairs.emplace_back(entry.date, entry.pick3);
        return true;
    }
    std::size_t takeRegularLines(std::int32_t /*lastIndex*/, std::span<const Hit> hits) override {
        ADD_FAILURE() << "a run of regular lines reached a sink of the exact plan";
        return hits.size();
    }
    EntryPairs pairs;
    bool indexesInOrder = true;
};

// What reading one file through real channels left behind.
struct ReadOutcome {
    EntryPairs entries;
    int handledError = 0;  // the error number the reading was abandoned on, 0 for none
    bool abandoned = false;
    bool channelStillOpen = false;
};

// Every entry of the file, read field by field.
inline ReadOutcome readFile(const std::string& path) {
    ErrorTrap trap;
    ReadOutcome outcome;
    SystemFiles systemFiles;
    FileChannels channels(trap, systemFiles);
    EntryRecorder entries;
    RunPass pass(channels);
    const std::int32_t entryCount = readOutputFile(pass, path, entries, ReadingPlan::exact());
    EXPECT_EQ(entryCount, static_cast<std::int32_t>(entries.pairs.size()));
    EXPECT_TRUE(entries.indexesInOrder);
    outcome.entries = entries.pairs;
    outcome.handledError = pass.error().failure.number;
    outcome.abandoned = pass.abandoned();
    outcome.channelStillOpen = channels.find(fileToCheckChannel) != nullptr;
    return outcome;
}

// How a failed comparison shows an outcome: the first hits, not all of them.
inline void PrintTo(const HitOutcome& outcome, std::ostream* os) {
    *os << outcome.entryCount << " entries, " << outcome.hits.size() << " hits";
    for (std::size_t i = 0; i < outcome.hits.size() && i < 8; ++i)
        *os << (i == 0 ? " (" : ", ") << outcome.hits[i].index << ":" << outcome.hits[i].number;
    *os << (outcome.hits.empty() ? "" : ")") << ", error " << outcome.handledError
        << (outcome.abandoned ? ", abandoned" : "") << (outcome.channelStillOpen ? ", channel open" : "");
}

// One way of reading under test, by name.
struct NamedPlan {
    std::string name;
    ReadingPlan plan;
    std::size_t mostBytesPerRead = 0;  // 0: reads as large as the channel asks
};

// The plans that must agree with the exact one: each way of sorting bytes on
// one thread with whole blocks and with blocks that end anywhere, and several
// threads with ranges from one byte on. Reads of a few bytes only where the
// file is small.
inline std::vector<NamedPlan> fastPlans(std::size_t fileSize, const ReadingPlan& base = ReadingPlan()) {
    std::vector<NamedPlan> plans;
    const bool small = fileSize <= 4096;
    for (const NamedClassifier& way : availableClassifiers()) {
        for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{4099}}) {
            if (piece != 0 && piece < 64 && !small) continue;
            NamedPlan named{std::string(way.name) + ", one thread, reads of " + std::to_string(piece), base,
                            piece};
            named.plan.classify = way.classify;
            plans.push_back(named);
        }
    }
    const std::pair<unsigned, std::size_t> threadsAndRanges[] = {
        {2, 1}, {3, 11}, {4, 64}, {2, 4096}, {3, 65536}};
    for (const auto& [threads, range] : threadsAndRanges) {
        if (range < 64 && !small) continue;
        NamedPlan named{std::to_string(threads) + " threads, ranges of " + std::to_string(range), base, 0};
        named.plan.ranges = RangePlan{threads, range};
        plans.push_back(named);
        named.name += ", reads of 5";
        named.mostBytesPerRead = 5;
        if (small) plans.push_back(named);
    }
    return plans;
}

// Reads the file under the exact plan and under every fast one, each also
// with the file grown and shrunk since it was opened, and expects the same
// entries, hits and end everywhere. Gives the exact outcome.
inline HitOutcome expectEveryPlanAgrees(const std::string& path, std::size_t fileSize,
                                        const ReadingPlan& base = ReadingPlan()) {
    SystemFiles system;
    ReadingPlan exactPlan = ReadingPlan::exact();
    exactPlan.entryLimit = base.entryLimit;
    const HitOutcome exact = readHits(system, path, exactPlan);
    for (const NamedPlan& named : fastPlans(fileSize, base)) {
        for (const std::int64_t sizeChange : {std::int64_t{0}, std::int64_t{-100}, std::int64_t{100}}) {
            ShapedFiles files(system, named.mostBytesPerRead, sizeChange);
            EXPECT_EQ(readHits(files, path, named.plan), exact)
                << named.name << ", size at opening off by " << sizeChange;
        }
    }
    return exact;
}

}  // namespace kelvodrum::testing
