#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string_view>

#include "checker/output_file_reader.h"
#include "services/error_trap.h"

namespace kelvodrum {

class FileChannels;
class InputChannel;

// The channel on which the check report is written.
inline constexpr int checkReportChannel = 3;

// The hits among the entries read, in file order: what the report lists. Only
// hits are kept, 8 bytes each, so a file of ordinary draws (about one hit in a
// thousand entries) needs little memory however long it is.
class HitList final : public EntrySink {
public:
    bool take(std::int32_t index, Entry entry) override;
    std::size_t takeRegularLines(std::int32_t lastIndex, std::span<const Hit> hits) override;

    std::size_t size() const { return hits_.size(); }
    const Hit& operator[](std::size_t position) const { return hits_[position]; }
    auto begin() const { return hits_.begin(); }
    auto end() const { return hits_.end(); }

private:
    // A deque grows in blocks and never moves what it holds, so a long list
    // costs no copying and no twice-the-size peak as it grows.
    std::deque<Hit> hits_;
};

// The odds of a hit, entries to one: the count of entries divided by the count
// of hits, rounded down. For the non-negative counts of a report that is the
// integer quotient. hitCount must be above 0.
std::int32_t hitOdds(std::int32_t entryCount, std::int32_t hitCount);

// One row of the hit table on channel 3: the entry's index right-aligned in
// eight places (never cut) from column 1 (tested), then the date number from
// column 15 and the pick-3 number from column 25 and the line end (tested).
void writeHitRow(RunPass& pass, std::int32_t index, const Entry& entry);

// How the hit rows reach the report. On the screens each piece of a row is a
// write of its own, so that every piece is in the file the moment it is
// written; the command line formats many rows at once, the same bytes, and
// hands them over in one write.
enum class RowWrites { eachPiece, manyRowsAtOnce };

// The most bytes one hit row takes (a row whose date number passes column 24
// goes on with its pick-3 number on a line of its own), and the room its
// formatting needs, which writes blanks 32 at a time.
inline constexpr std::size_t longestHitRow = 66;
inline constexpr std::size_t hitRowRoom = longestHitRow + 32;

// The bytes writeHitRow writes for a row, from column 1, into `out`, which
// has room for hitRowRoom bytes. Gives the end of the row; bytes past it
// may have been written too.
char* formatHitRow(char* out, std::int32_t index, const Entry& entry);

// Writes the check report for the entryCount entries read from fileToCheck,
// among them the hits, to reportFileName on channel 3 and closes it. Gives the
// number of hit rows written. A report that would replace the file checked
// (the same file through any name or link) is not opened: error 55, file
// already open, and the file stays as it is. The trap is tested after the
// open, after each line, twice per hit row (after each write of many rows,
// when written so) and after the close; once a test finds an error the pass
// is abandoned and the writer returns.
std::int32_t writeCheckReport(RunPass& pass, std::string_view reportFileName, std::string_view fileToCheck,
                              std::int32_t entryCount, const HitList& hits,
                              RowWrites rows = RowWrites::eachPiece);

// What a front end of CHECK (the screen run, the command) is told while a
// file is checked.
class CheckStatus {
public:
    static constexpr std::int32_t entriesBetweenReports = 8192;

    virtual ~CheckStatus() = default;
    // Every entriesBetweenReports entries, with the channel being read.
    virtual void entriesRead(const InputChannel& /*channel*/) {}
    // The file to check has been read whole; the report is written next.
    virtual void fileRead() {}
    // The report is written; every channel is closed next.
    virtual void reportWritten() {}
};

// What checking a file found: the entries read and the hit rows written, and
// the error that ended the check early, if one did.
struct CheckResult {
    std::int32_t entryCount = 0;
    std::int32_t hitCount = 0;
    RunError error;
};

// CHECK's work, the same for every front end, in one pass over the channels:
// reads the file to check on channel 5 and closes it, then writes the report
// of its hits on channel 3 and closes it, then closes every channel. No
// report is written for a file that cannot be read to its end. The trap is
// tested as the reader and the writer say and after the last close; an error
// ends the pass there and comes back in the result, with the channels as
// they were, for the front end to close. The screens and the command alike
// read a large file on every processor the process may use.
CheckResult checkOutputFile(FileChannels& channels, std::string_view fileToCheck,
                            std::string_view reportFileName, CheckStatus& status,
                            const ReadingPlan& plan = ReadingPlan::forThisMachine(),
                            RowWrites rows = RowWrites::eachPiece);

}  // namespace kelvodrum
