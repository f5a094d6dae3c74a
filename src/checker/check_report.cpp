#include "checker/check_report.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// The magnitude of a value, which for -2147483648 needs all 32 bits.
std::uint32_t magnitudeOf(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return value < 0 ? 0u - bits : bits;
}

std::size_t digitCount(std::uint32_t magnitude) {
    std::size_t count = 1;
    for (std::uint32_t power = 10; count < 10 && magnitude >= power; power *= 10) ++count;
    return count;
}

// The digits of the magnitude, `count` of them, ending just before `end`,
// two at a time.
void putDigitsBefore(char* end, std::uint32_t magnitude, std::size_t count) {
    static constexpr auto pairs = [] {
        std::array<char, 200> digits{};
        for (std::size_t n = 0; n < 100; ++n) {
            digits[2 * n] = static_cast<char>('0' + n / 10);
            digits[2 * n + 1] = static_cast<char>('0' + n % 10);
        }
        return digits;
    }();
    for (; count >= 2; count -= 2, magnitude /= 100) {
        end -= 2;
        std::memcpy(end, &pairs[2 * (magnitude % 100)], 2);
    }
    if (count == 1) *--end = static_cast<char>('0' + magnitude);
}

// `count` blanks, at most 32. The row's room takes a whole 32 bytes here, a
// store of a known size the compiler makes inline.
char* putBlanks(char* out, std::size_t count) {
    static constexpr char blanks[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::memcpy(out, blanks, sizeof blanks);
    return out + count;
}

// A number's text as numberText gives it: the sign place, the digits and a
// blank.
char* putNumberText(char* out, std::int32_t value) {
    const std::uint32_t magnitude = magnitudeOf(value);
    const std::size_t count = digitCount(magnitude);
    *out = value < 0 ? '-' : ' ';
    putDigitsBefore(out + 1 + count, magnitude, count);
    out[1 + count] = ' ';
    return out + 2 + count;
}

// Blanks up to `target` (counted from 0) as tabTo writes them: on a new line
// when the column is already past it.
char* putTab(char* out, std::size_t& column, std::size_t target) {
    if (target < column) {
        *out++ = '\r';
        *out++ = '\n';
        column = 0;
    }
    out = putBlanks(out, target - column);
    column = target;
    return out;
}

// The rest of a hit row from column 15 on for each number of three digits
// at most: the date number, blanks up to column 25, the pick-3 number (the
// same) and the line end; at most 17 bytes, kept in 24.
struct ThreeDigitRest {
    static constexpr std::size_t count = 1000;
    static constexpr std::size_t room = 24;
    std::array<std::array<char, room>, count> bytes{};
    std::array<std::uint8_t, count> lengths{};
};

constexpr ThreeDigitRest threeDigitRest = [] {
    ThreeDigitRest rest;
    for (std::size_t number = 0; number < ThreeDigitRest::count; ++number) {
        const std::size_t digits = number < 10 ? 1 : number < 100 ? 2 : 3;
        auto& row = rest.bytes[number];
        std::size_t at = 0;
        for (int twice = 0; twice < 2; ++twice) {
            row[at++] = ' ';
            for (std::size_t digit = digits, value = number; digit > 0; --digit, value /= 10) {
                row[at + digit - 1] = static_cast<char>('0' + value % 10);
            }
            at += digits;
            row[at++] = ' ';
            // From column 15 the pick-3 number's column 25 is 10 on.
            while (twice == 0 && at < 10) row[at++] = ' ';
        }
        row[at++] = '\r';
        row[at++] = '\n';
        rest.lengths[number] = static_cast<std::uint8_t>(at);
    }
    return rest;
}();

// The rest of a hit row from column 15 on, where the date number begins.
char* formatRowFromColumn15(char* out, const Entry& entry) {
    if (entry.date == entry.pick3 && entry.date >= 0 &&
        entry.date < static_cast<std::int32_t>(ThreeDigitRest::count)) {
        // A hit of three digits at most, as every hit among GENERATE's lines:
        // the rest comes ready made.
        const auto number = static_cast<std::size_t>(entry.date);
        std::memcpy(out, threeDigitRest.bytes[number].data(), ThreeDigitRest::room);
        return out + threeDigitRest.lengths[number];
    }
    char* const date = out;
    out = putNumberText(out, entry.date);
    std::size_t column = 14 + static_cast<std::size_t>(out - date);
    out = putTab(out, column, 24);
    out = putNumberText(out, entry.pick3);
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

// The rows of many hits formatted at once, handed over in writes of at least
// this many bytes: half the command line's file buffer, which then passes
// them straight through rather than copying them.
constexpr std::size_t rowWriteBytes = std::size_t{1} << 19;

std::int32_t writeHitRowsManyAtOnce(RunPass& pass, const HitList& hits) {
    OutputChannel* output = nullptr;
    pass([&] { output = pass.channels().outputChannel(channel); });
    if (output == nullptr) return 0;
    std::string rows(rowWriteBytes + hitRowRoom, '\0');
    char* end = rows.data();
    std::int32_t hitCount = 0;
    std::int32_t waiting = 0;
    for (auto hit = hits.begin(); hit != hits.end();) {
        end = formatHitRow(end, hit->index, Entry{hit->number, hit->number});
        ++waiting;
        ++hit;
        const auto size = static_cast<std::size_t>(end - rows.data());
        if (size >= rowWriteBytes || hit == hits.end()) {
            pass([&] { pass.channels().writeLines(*output, std::string_view(rows.data(), size)); });
            // The rows of a write count once its test has passed.
            if (pass.abandoned()) return hitCount;
            hitCount += waiting;
            waiting = 0;
            end = rows.data();
        }
    }
    return hitCount;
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

char* formatHitRow(char* out, std::int32_t index, const Entry& entry) {
    constexpr std::size_t places = 8;
    if (index > 0 && index < 100'000'000) {
        // Eight digits with their leading zeros as blanks, then the blanks
        // up to column 15.
        const auto number = static_cast<std::uint32_t>(index);
        putDigitsBefore(out + places, number, places);
        for (std::size_t place = 0; place + 1 < places && out[place] == '0'; ++place) out[place] = ' ';
        return formatRowFromColumn15(putBlanks(out + places, 14 - places), entry);
    }
    // The line number right-aligned in eight places: its digits, after a
    // "-" when negative.
    const std::uint32_t magnitude = magnitudeOf(index);
    const std::size_t digits = digitCount(magnitude);
    const std::size_t length = index < 0 ? digits + 1 : digits;
    out = putBlanks(out, length < places ? places - length : 0);
    if (index < 0) *out++ = '-';
    out += digits;
    putDigitsBefore(out, magnitude, digits);
    std::size_t column = std::max(length, places);
    return formatRowFromColumn15(putTab(out, column, 14), entry);
}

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
                              std::int32_t entryCount, const HitList& hits, RowWrites rows) {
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
    if (rows == RowWrites::manyRowsAtOnce) {
        hitCount = writeHitRowsManyAtOnce(pass, hits);
    } else {
        for (std::size_t position = 0; position < hits.size() && !pass.abandoned(); ++position) {
            const Hit& hit = hits[position];
            writeHitRow(pass, hit.index, Entry{hit.number, hit.number});
            // A row counts once its second test has passed.
            if (!pass.abandoned()) ++hitCount;
        }
    }
    writeRule(pass);
    writeTotals(pass, entryCount, hitCount);
    writeRule(pass);
    pass([&] { pass.channels().closeChannel(channel); });
    return hitCount;
}

CheckResult checkOutputFile(FileChannels& channels, std::string_view fileToCheck,
                            std::string_view reportFileName, CheckStatus& status, const ReadingPlan& plan,
                            RowWrites rows) {
    RunPass pass(channels);
    CheckResult result;
    HitList hits;
    HitsWithStatus sink(hits, channels, status);
    result.entryCount = readOutputFile(pass, fileToCheck, sink, plan);
    if (!pass.abandoned()) {
        status.fileRead();
        result.hitCount = writeCheckReport(pass, reportFileName, fileToCheck, result.entryCount, hits, rows);
    }
    if (!pass.abandoned()) {
        status.reportWritten();
        pass([&] { channels.closeAll(); });
    }
    result.error = pass.error();
    return result;
}

}  // namespace kelvodrum
