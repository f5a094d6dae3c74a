#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "checker/entry_list.h"
#include "checker/output_file_reader.h"
#include "services/error_trap.h"
#include "services/file_channels.h"

namespace kelvodrum::testing {

using EntryPairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

inline EntryPairs pairsOf(const EntryList& entries) {
    EntryPairs pairs;
    for (std::int32_t i = 1; i <= entries.count(); ++i) pairs.emplace_back(entries[i].date, entries[i].pick3);
    return pairs;
}

// What reading one file through real channels left behind.
struct ReadOutcome {
    EntryPairs entries;
    int handledError = 0;  // the error number the handler saw, 0 when it never ran
    bool restarted = false;
    bool channelStillOpen = false;
};

inline ReadOutcome readFile(const std::string& path) {
    ErrorTrap trap;
    ReadOutcome outcome;
    trap.arm([&] { outcome.handledError = trap.errorNumber(); });
    FileChannels channels(trap);
    EntryList entries;
    RunPass pass(trap);
    readOutputFile(pass, channels, path, entries);
    outcome.entries = pairsOf(entries);
    outcome.restarted = pass.restart();
    outcome.channelStillOpen = channels.find(fileToCheckChannel) != nullptr;
    return outcome;
}

}  // namespace kelvodrum::testing
