#include "checker/output_file_reader.h"

#include <sched.h>

#include <algorithm>
#include <array>

#include "checker/number_field.h"
#include "checker/regular_lines.h"
#include "services/error_trap.h"
#include "services/file_channels.h"

namespace kelvodrum {

namespace {

constexpr int noByte = -1;
constexpr int ctrlZ = 0x1A;
constexpr int tab = 0x09;
constexpr int lineFeed = 0x0A;
constexpr int carriageReturn = 0x0D;
constexpr int blank = 0x20;
constexpr int comma = 0x2C;
// The most digits a field taken straight from the buffer holds: nine digits
// always fit a signed 32-bit value.
constexpr int plainDigitLimit = 9;

// After a field: blanks, tabs and line feeds, then one comma, or a carriage
// return together with one line feed right after it.
void skipDelimiter(InputChannel& channel, ErrorTrap& trap) {
    int byte = channel.peekByte(trap);
    while (byte == blank || byte == tab || byte == lineFeed) {
        channel.skipByte();
        byte = channel.peekByte(trap);
    }
    if (byte == comma) {
        channel.skipByte();
    } else if (byte == carriageReturn) {
        channel.skipByte();
        if (channel.peekByte(trap) == lineFeed) channel.skipByte();
    }
}

// The characters collected for one field.
struct FieldText {
    std::array<char, fieldCharacterLimit> bytes;
    std::size_t length = 0;
    std::string_view view() const { return {bytes.data(), length}; }
};

// What a byte does inside a field: collected into its text; skipped (tabs
// and line feeds); or ending it, before a delimiter (blank, comma, CR) or
// before the Ctrl+Z that ends the file.
enum class ByteRole : std::uint8_t { collected, skipped, endsTheField, endsTheFile };

constexpr std::array<ByteRole, 256> byteRoles = [] {
    std::array<ByteRole, 256> roles{};
    roles[tab] = roles[lineFeed] = ByteRole::skipped;
    roles[blank] = roles[comma] = roles[carriageReturn] = ByteRole::endsTheField;
    roles[ctrlZ] = ByteRole::endsTheFile;
    return roles;
}();

// Collects the next field and consumes the delimiter after it. Gives false,
// having raised 62, when the field would begin where no byte is left or at a
// Ctrl+Z.
bool collectField(InputChannel& channel, ErrorTrap& trap, FieldText& text) {
    int byte = channel.peekByte(trap);
    while (byte == blank) {
        channel.skipByte();
        byte = channel.peekByte(trap);
    }
    if (byte == noByte || byte == ctrlZ) {
        trap.raiseError(error::inputPastEnd, channel);
        return false;
    }

    // The bytes are taken from the buffer through local pointers and counted
    // in a local, which the byte stores into the text cannot touch; the
    // channel reads its next block once the buffer is used up.
    std::size_t length = 0;
    bool delimited = true;
    for (bool ended = false; !ended;) {
        const std::uint8_t* next = channel.unreadBytes();
        const std::uint8_t* const end = channel.bufferEnd();
        // Each byte is stored, and counted when it is collected, so that
        // the loop branches only where the field ends.
        for (; next != end && length < text.bytes.size(); ++next) {
            const std::uint8_t unread = *next;
            const ByteRole role = byteRoles[unread];
            if (role >= ByteRole::endsTheField) {
                delimited = role == ByteRole::endsTheField;
                break;
            }
            text.bytes[length] = static_cast<char>(unread);
            length += role == ByteRole::collected ? 1 : 0;
        }
        ended = next != end || length == text.bytes.size();
        channel.consumeUpTo(next);
        if (!ended && channel.peekByte(trap) == noByte) {
            delimited = false;
            ended = true;
        }
    }
    text.length = length;
    if (delimited) skipDelimiter(channel, trap);
    return true;
}

// Tabs and line feeds inside a field are no part of its text: the field
// goes on after them.
void skipUncollected(const std::uint8_t*& next) {
    while (*next == tab || *next == lineFeed) ++next;
}

// The decimal digits from `next` on, at most `limit` of them, tabs and line
// feeds among them skipped: their value and count, and `next` moved past
// them to the byte that ends them. The 0 after the block stops the loop at
// its end; a digit past the limit gives false, so that a long run of digits
// is not scanned again from every field the general path cuts out of it.
bool takeDigits(const std::uint8_t*& next, int limit, std::uint64_t& value, int& count) {
    value = 0;
    count = 0;
    for (;; ++next) {
        const std::uint32_t digit = static_cast<std::uint32_t>(*next) - '0';
        if (digit > 9) {
            if (*next == tab || *next == lineFeed) continue;
            return true;
        }
        if (count == limit) return false;
        value = value * 10 + digit;
        ++count;
    }
}

// An integer of more than nine digits but fewer than longDigitLimit, from
// its tenth digit at `next` on, after nine whose value is `first` and a sign
// that says whether it is negative, tabs and line feeds among its digits
// skipped: its value as a list element stores it (past ten significant
// digits, or past the 32-bit range, -2147483648), and `next` moved past it.
// Gives false for a longer run, which the general path cuts into fields of
// 255 characters, and for digits that a point or an exponent follows.
constexpr int longDigitLimit = 24;
bool takeLongInteger(const std::uint8_t*& next, bool negative, std::uint64_t first, std::int32_t& value) {
    std::uint64_t magnitude = first;
    int significant = 0;
    for (std::uint64_t rest = first; rest != 0; rest /= 10) ++significant;
    for (int collected = plainDigitLimit;; ++next) {
        skipUncollected(next);
        const std::uint32_t digit = static_cast<std::uint32_t>(*next) - '0';
        if (digit > 9) break;
        if (++collected == longDigitLimit) return false;
        if (significant > 0 || digit != 0) {
            if (significant <= 10) magnitude = magnitude * 10 + digit;
            ++significant;
        }
    }
    const std::uint8_t ending = *next;
    if (ending == '.' || ending == 'E' || ending == 'e' || ending == 'D' || ending == 'd') return false;
    const std::uint64_t largest = std::uint64_t{1} << 31;
    if (significant > 10 || magnitude > (negative ? largest : largest - 1)) {
        value = std::numeric_limits<std::int32_t>::min();
    } else {
        value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                                   : static_cast<std::int64_t>(magnitude));
    }
    return true;
}

// A decimal form of at most nine digits on either side of its point, after
// a sign or none, and an exponent of at most three digits or none, from
// `next` on: its value as a list element stores it, and `next` moved past
// it.
bool takeDecimalForm(const std::uint8_t*& next, std::int32_t& value) {
    skipUncollected(next);
    const bool negative = *next == '-';
    if (negative || *next == '+') ++next;
    std::uint64_t whole = 0;
    int wholeDigits = 0;
    if (!takeDigits(next, plainDigitLimit, whole, wholeDigits))
        return takeLongInteger(next, negative, whole, value);
    std::uint64_t fraction = 0;
    int fractionDigits = 0;
    if (*next == '.') {
        ++next;
        if (!takeDigits(next, plainDigitLimit, fraction, fractionDigits)) return false;
    }
    if (wholeDigits + fractionDigits == 0) return false;
    long long exponent = -fractionDigits;
    if (*next == 'E' || *next == 'e' || *next == 'D' || *next == 'd') {
        ++next;
        skipUncollected(next);
        const bool negativeExponent = *next == '-';
        if (negativeExponent || *next == '+') ++next;
        std::uint64_t written = 0;
        int writtenDigits = 0;
        if (!takeDigits(next, 3, written, writtenDigits)) return false;
        exponent += negativeExponent ? -static_cast<long long>(written) : static_cast<long long>(written);
    }
    static constexpr std::uint64_t powers[] = {1,       10,        100,        1'000,       10'000,
                                               100'000, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000};
    if (exponent == -fractionDigits) {
        // No exponent: the whole digits, one more when the fraction is over
        // a half or a half after an odd number, with the sign's.
        const std::uint64_t twice = 2 * fraction;
        const std::uint64_t power = powers[fractionDigits];
        if (fractionDigits > 0 && (twice > power || (twice == power && whole % 2 == 1))) ++whole;
        value = negative ? -static_cast<std::int32_t>(whole) : static_cast<std::int32_t>(whole);
        return true;
    }
    value = storedDecimalValue(negative, whole * powers[fractionDigits] + fraction, exponent);
    return true;
}

// A hexadecimal form, "&H" and one to eight hex digits, from `next` on: its
// value as a list element stores it, 0x8000 to 0xFFFF and 0x80000000 to
// 0xFFFFFFFF wrapping to their negatives unless written with a leading 0,
// and `next` moved past it.
bool takeHexForm(const std::uint8_t*& next, std::int32_t& value) {
    if (next[0] != '&' || (next[1] != 'H' && next[1] != 'h')) return false;
    next += 2;
    const std::uint8_t* const first = next;
    std::uint64_t number = 0;
    for (;; ++next) {
        const std::uint8_t byte = *next;
        std::uint64_t digit = 0;
        if (byte >= '0' && byte <= '9') {
            digit = byte - '0';
        } else if ((byte | 0x20) >= 'a' && (byte | 0x20) <= 'f') {
            digit = (byte | 0x20) - 'a' + 10;
        } else {
            break;
        }
        if (next - first == 8) return false;
        number = number * 16 + digit;
    }
    if (next == first) return false;
    std::int64_t wrapped = static_cast<std::int64_t>(number);
    if (*first != '0') {
        if (number >= 0x8000 && number <= 0xFFFF) wrapped -= 0x10000;
        if (number >= 0x80000000u && number <= 0xFFFFFFFFu) wrapped -= std::int64_t{1} << 32;
    }
    value = wrapped > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::min()
                                                               : static_cast<std::int32_t>(wrapped);
    return true;
}

// The common fields, taken straight from the buffer: a decimal form of at
// most nine digits on either side of its point and an exponent of up to three
// digits (one to nine digits alone above all), an integer of up to 23
// digits, or a hexadecimal form of up to
// eight digits, tabs and line feeds among them skipped, ended by a blank,
// a CR or a comma, and the delimiter after it, all inside the block; or no
// character at all before a comma. Their values need no conversion of a
// field text. Gives false, consuming nothing, for any other field, which the
// general path then reads. No byte here can raise an error: errors come only
// from reading a block and from a field that begins where the file has
// ended.
bool takePlainField(InputChannel& channel, std::int32_t& value) {
    const std::uint8_t* const start = channel.unreadBytes();
    const std::uint8_t* const end = channel.bufferEnd();
    if (*start == comma) {
        // An empty field ended by its comma, as a run of commas gives: 0,
        // the comma its delimiter.
        channel.consumeUpTo(start + 1);
        value = 0;
        return true;
    }
    const std::uint8_t* next = start;
    std::int32_t number = 0;
    if (*start == '&' ? !takeHexForm(next, number) : !takeDecimalForm(next, number)) return false;
    if (next == end) return false;

    // The delimiter step, which begins at the byte that ended the form.
    const std::uint8_t ending = *next;
    if (ending == blank) {
        while (*next == blank || *next == tab || *next == lineFeed) ++next;
        if (next == end) return false;
    } else if (ending != comma && ending != carriageReturn) {
        return false;
    }
    if (*next == comma) {
        ++next;
    } else if (*next == carriageReturn) {
        ++next;
        if (next == end) return false;
        if (*next == lineFeed) ++next;
    }
    channel.consumeUpTo(next);
    value = number;
    return true;
}

// A field that takePlainField leaves, as a list element stores it. Its own
// function, so that the common path around it stays small.
[[gnu::noinline]] std::int32_t readStoredFieldSlowly(InputChannel& channel, ErrorTrap& trap) {
    FieldText text;
    if (!collectField(channel, trap, text)) return 0;
    return storedFieldValue(text.view());
}

// The next field as a list element stores it: toInt32 of its value.
std::int32_t readStoredField(InputChannel& channel, ErrorTrap& trap) {
    std::int32_t value = 0;
    if (takePlainField(channel, value)) return value;
    return readStoredFieldSlowly(channel, trap);
}

}  // namespace

ExtendedReal readNumberField(InputChannel& channel, ErrorTrap& trap) {
    FieldText text;
    if (!collectField(channel, trap, text)) return ExtendedReal();
    return fieldValue(text.view());
}

bool atEnd(InputChannel& channel, ErrorTrap& trap) {
    const int byte = channel.peekByte(trap);
    return byte == noByte || byte == ctrlZ;
}

ReadingPlan ReadingPlan::exact() {
    ReadingPlan plan;
    plan.regularLines = false;
    return plan;
}

ReadingPlan ReadingPlan::forThisMachine() {
    constexpr unsigned mostThreads = 8;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    int processors = 1;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) processors = CPU_COUNT(&allowed);
    ReadingPlan plan;
    plan.ranges.threads = std::clamp(static_cast<unsigned>(processors), 1u, mostThreads);
    return plan;
}

namespace {

// One reading of an output file from its open channel to its close.
class OutputFileReading {
public:
    OutputFileReading(RunPass& pass, InputChannel& channel, EntrySink& sink, const ReadingPlan& plan)
        : pass_(pass), trap_(pass.trap()), channel_(channel), sink_(sink), plan_(plan) {}

    // Reads to the end-of-file test that is true; false when the pass was
    // abandoned on the way.
    bool readEntries() {
        for (;;) {
            if (plan_.regularLines && mayStartRegularLine()) {
                if (rangesDue() && !readRangesOnThreads()) return false;
                if (!takeBufferedRegularLines()) return false;
            }
            if (atEnd(channel_, trap_)) return true;
            // The end-of-file test reads the next block, which can fail.
            pass_.test();
            if (!readEntryByFields()) return false;
        }
    }

    std::int32_t entryCount() const { return entryCount_; }

private:
    // Hits a sink is handed at most at once from the channel's buffer.
    static constexpr std::size_t hitBatch = 512;

    bool readEntryByFields() {
        bool counted = false;
        pass_([&] {
            counted = entryCount_ < plan_.entryLimit;
            if (counted) {
                ++entryCount_;
            } else {
                trap_.raiseError(error::outOfMemory, channel_);
            }
        });
        pass_([&] {
            // Both fields are read before the test, even when the first fails.
            const std::int32_t date = readStoredField(channel_, trap_);
            const std::int32_t pick3 = readStoredField(channel_, trap_);
            if (counted && !sink_.take(entryCount_, Entry{date, pick3}))
                trap_.raiseError(error::outOfMemory, channel_);
        });
        return !pass_.abandoned();
    }

    // Whether a regular line may begin at the read position: its first four
    // bytes right after a line feed, or at the buffer's start, where the byte
    // before is not at hand. The exact reader reads a regular line anywhere else as the scan
    // would, so not looking there changes nothing but the time spent looking
    // between the entries of a file that is not GENERATE's.
    bool mayStartRegularLine() const {
        const std::uint8_t* unread = channel_.unreadBytes();
        // Three digits, a fourth or a blank, and a blank begin every regular
        // line; the 0 after the buffer stops the look at its end.
        const auto isDigit = [](std::uint8_t byte) { return static_cast<std::uint8_t>(byte - '0') <= 9; };
        return isDigit(unread[0]) && isDigit(unread[1]) && isDigit(unread[2]) &&
               (isDigit(unread[3]) || unread[3] == blank) && unread[4] == blank &&
               (channel_.atBufferStart() || unread[-1] == lineFeed);
    }

    // The regular lines from the read position to the end of the channel's
    // buffer, if any; false when the pass was abandoned.
    bool takeBufferedRegularLines() {
        for (;;) {
            const std::span<const std::uint8_t> unread(channel_.unreadBytes(), channel_.bufferEnd());
            RunBounds bounds;
            bounds.maxLines = plan_.entryLimit - entryCount_;
            const LineRun run = scanRegularLines(unread, bounds, entryCount_ + 1, hits_, plan_.classify);
            if (run.lines == 0) return true;
            channel_.consumeUpTo(unread.data() + run.bytes);
            if (!handOver(entryCount_ + run.lines, std::span(hits_).first(run.hits))) return false;
        }
    }

    // The regular lines of a large disk file, read in ranges on worker
    // threads; the channel goes on where they stop. False when the pass was
    // abandoned.
    bool readRangesOnThreads() {
        const std::uint64_t from = channel_.bytesConsumed();
        const std::uint64_t to = channel_.sizeAtOpen();
        const RangePlan& ranges = plan_.ranges;
        if (to < from || to - from < 2 * static_cast<std::uint64_t>(ranges.rangeBytes)) {
            rangesAt_ = std::numeric_limits<std::uint64_t>::max();
            return true;
        }
        bool goesOn = true;
        const RangeSpan span{from, to, entryCount_ + 1, plan_.entryLimit - entryCount_};
        const std::uint64_t end =
            readRegularRanges(channel_, span, ranges, plan_.classify,
                              [&](std::int32_t lastIndex, std::span<const Hit> hits, std::uint64_t rangeEnd) {
                                  // The channel's position follows the ranges, for the progress
                                  // shown meanwhile and for the exact reader, which goes on
                                  // where the last range handed over ends.
                                  channel_.resumeAt(rangeEnd);
                                  goesOn = handOver(lastIndex, hits);
                                  return goesOn;
                              });
        // Ranges that stopped at a line that is not regular are tried again
        // further on, once this thread has read on by as much as the workers
        // may read ahead in vain, twice that after each try that got no
        // further than that, so that odd lines close together cost little.
        const std::uint64_t readAhead = std::uint64_t{ranges.threads + 1} * ranges.rangeBytes;
        retryFactor_ = end - from >= readAhead ? 1 : std::min<std::uint64_t>(2 * retryFactor_, 1u << 20);
        rangesAt_ = end + readAhead * retryFactor_;
        return goesOn;
    }

    // Whether the regular lines ahead are due to be read in ranges on worker
    // threads: a disk file, a plan of several threads, this thread past the
    // point of the next try, and a regular line next.
    bool rangesDue() const {
        return rangesPossible_ && channel_.bytesConsumed() >= rangesAt_ &&
               startsWithRegularLine(
                   std::span<const std::uint8_t>(channel_.unreadBytes(), channel_.bufferEnd()));
    }

    // Hands the entries up to lastIndex to the sink, of them only the hits.
    // A hit the sink has no memory for raises 7 at its entry, as the exact
    // reader would, and abandons the pass: false.
    bool handOver(std::int32_t lastIndex, std::span<const Hit> hits) {
        const std::size_t kept = sink_.takeRegularLines(lastIndex, hits);
        if (kept < hits.size()) {
            entryCount_ = hits[kept].index;
            trap_.raiseError(error::outOfMemory, channel_);
            pass_.test();
            return false;
        }
        entryCount_ = lastIndex;
        return true;
    }

    RunPass& pass_;
    ErrorTrap& trap_;
    InputChannel& channel_;
    EntrySink& sink_;
    const ReadingPlan& plan_;
    std::int32_t entryCount_ = 0;
    std::array<Hit, hitBatch> hits_;
    const bool rangesPossible_ = channel_.kind() == DeviceKind::disk && plan_.ranges.threads > 1;
    // Where the next try of ranges on worker threads may begin.
    std::uint64_t rangesAt_ = 0;
    std::uint64_t retryFactor_ = 1;
};

}  // namespace

std::int32_t readOutputFile(RunPass& pass, std::string_view fileToCheck, EntrySink& sink,
                            const ReadingPlan& plan) {
    FileChannels& channels = pass.channels();
    InputChannel* channel = nullptr;
    pass([&] {
        channels.openInput(fileToCheckChannel, fileToCheck);
        if (!pass.trap().pending()) channel = channels.inputChannel(fileToCheckChannel);
    });
    if (channel == nullptr) return 0;

    OutputFileReading reading(pass, *channel, sink, plan);
    if (!reading.readEntries()) return reading.entryCount();
    pass([&] { channels.closeChannel(fileToCheckChannel); });
    return reading.entryCount();
}

}  // namespace kelvodrum
