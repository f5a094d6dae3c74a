#pragma once

#include <cstdint>
#include <string_view>

namespace kelvodrum {

class FileChannels;
class HitList;
class RunPass;
struct Entry;

// The channel on which the check report is written.
inline constexpr int checkReportChannel = 3;

// The odds of a hit, entries to one: the count of entries divided by the count
// of hits, rounded down. For the non-negative counts of a report that is the
// integer quotient. hitCount must be above 0.
std::int32_t hitOdds(std::int32_t entryCount, std::int32_t hitCount);

// One row of the hit table on channel 3: the entry's index right-aligned in eight
// places (never cut) from column 1 (tested), then the date number from column 15 and the
// pick-3 number from column 25 and the line end (tested).
void writeHitRow(RunPass& pass, FileChannels& channels, std::int32_t index, const Entry& entry);

// Writes the check report for the entryCount entries read from fileToCheck,
// among them the hits, to reportFileName on channel 3 and closes it, counting
// the hit rows written into hitCount (which starts at 0). The trap is tested after the open, after each line,
// twice per hit row and after the close; once a test has run the handler,
// pass.restart() is true and the writer has returned.
void writeCheckReport(RunPass& pass, FileChannels& channels, std::string_view reportFileName,
                      std::string_view fileToCheck, std::int32_t entryCount, const HitList& hits,
                      std::int32_t& hitCount);

}  // namespace kelvodrum
