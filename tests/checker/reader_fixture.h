#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "checker/output_file_reader.h"
#include "services/error_trap.h"
#include "services/file_channels.h"

namespace kelvodrum::testing {

using EntryPairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Keeps every entry the reader hands over, and checks that they come numbered
// 1, 2, 3 and so on.
class EntryRecorder final : public EntrySink {
public:
    bool take(std::int32_t index, Entry entry) override {
        if (index != static_cast<std::int32_t>(pairs.size()) + 1) indexesInOrder = false;
        pairs.emplace_back(entry.date, entry.pick3);
        return true;
    }
    EntryPairs pairs;
    bool indexesInOrder = true;
};

// What reading one file through real channels left behind.
struct ReadOutcome {
    EntryPairs entries;
    int handledError = 0;  // the error number the handler saw, 0 when it never ran
    bool abandoned = false;
    bool channelStillOpen = false;
};

inline ReadOutcome readFile(const std::string& path) {
    ErrorTrap trap;
    ReadOutcome outcome;
    trap.arm([&] { outcome.handledError = trap.errorNumber(); });
    FileChannels channels(trap);
    EntryRecorder entries;
    RunPass pass(channels);
    const std::int32_t entryCount = readOutputFile(pass, path, entries);
    EXPECT_EQ(entryCount, static_cast<std::int32_t>(entries.pairs.size()));
    EXPECT_TRUE(entries.indexesInOrder);
    outcome.entries = entries.pairs;
    outcome.abandoned = pass.abandoned();
    outcome.channelStillOpen = channels.find(fileToCheckChannel) != nullptr;
    return outcome;
}

}  // namespace kelvodrum::testing
