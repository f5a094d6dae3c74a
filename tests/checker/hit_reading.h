#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "checker/check_report.h"
#include "checker/output_file_reader.h"
#include "services/error_trap.h"
#include "services/file_channels.h"

namespace kelvodrum::testing {

// What CHECK keeps of one reading: the count, the hits, and how it ended.
struct HitOutcome {
    std::int32_t entryCount = 0;
    std::vector<Hit> hits;
    int handledError = 0;
    bool abandoned = false;
    bool channelStillOpen = false;

    bool operator==(const HitOutcome&) const = default;
};

// Reads the named file of `files` into a hit list under `plan`.
inline HitOutcome readHits(FileStore& files, const std::string& name, const ReadingPlan& plan) {
    ErrorTrap trap;
    HitOutcome outcome;
    FileChannels channels(trap, files);
    HitList hits;
    RunPass pass(channels);
    outcome.entryCount = readOutputFile(pass, name, hits, plan);
    for (std::size_t i = 0; i < hits.size(); ++i) outcome.hits.push_back(hits[i]);
    outcome.handledError = pass.error().failure.number;
    outcome.abandoned = pass.abandoned();
    outcome.channelStillOpen = channels.find(fileToCheckChannel) != nullptr;
    return outcome;
}

}  // namespace kelvodrum::testing
