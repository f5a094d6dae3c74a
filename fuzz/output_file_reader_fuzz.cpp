// Feeds arbitrary bytes to CHECK's output file reader as a file read through
// the channels from memory (no file is opened), and to the field conversion as
// a field's text.
//
// What must hold for every input:
// - nothing crashes, leaks or overflows, and no exception leaves the reader;
// - the only error is 62, input past end of file (opening, reading and memory
//   cannot fail here);
// - the entry count is bounded by the file's size: an entry is counted only
//   when a byte other than Ctrl+Z is left, and every field that does not fail
//   consumes at least one byte (its first byte, or the delimiter that ends it
//   at once). So each complete entry takes at least 2 bytes and only the last
//   entry can be incomplete: count <= (size + 1) / 2, and count <= size / 2
//   when no error was raised;
// - the entries equal those that a plain loop over atEnd, readNumberField and
//   toInt32 gives, so the reader's shortcut for plain digits changes nothing;
// - a stored value is the nearest integer to the field's value whenever that
//   value lies inside the 32-bit range, and the integer path the reader
//   stores fields by gives the same.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checker/number_field.h"
#include "checker/output_file_reader.h"
#include "services/error_trap.h"
#include "services/extended_real.h"
#include "services/file_channels.h"
#include "support/memory_files.h"

namespace {

using namespace kelvodrum;

// Stops the run at the first broken rule, naming it, so a finding says what
// failed and not only where.
void failRule(const char* rule, int line) {
    std::fprintf(stderr, "rule broken at line %d: %s\n", line, rule);
    std::abort();
}
#define REQUIRE(rule) ((rule) ? void() : failRule(#rule, __LINE__))

constexpr const char* inputName = "input.DAT";

void checkConversion(std::string_view text) {
    const ExtendedReal value = fieldValue(text);
    const std::int32_t stored = toInt32(value);
    REQUIRE(storedFieldValue(text) == stored);
    const ExtendedReal half = ExtendedReal(1) / ExtendedReal(2);
    const ExtendedReal lowest = ExtendedReal(INT32_MIN) - half;
    const ExtendedReal highest = ExtendedReal(INT32_MAX) + half;
    if (value > lowest && value < highest) {
        const ExtendedReal gap = value - ExtendedReal(stored);
        REQUIRE(gap <= half && gap >= -half);
    } else if (value < lowest || value > highest) {
        REQUIRE(stored == INT32_MIN);
    }
}

// Keeps every entry the reader hands over, checking that they come numbered
// 1, 2, 3 and so on.
class EntryRecorder final : public EntrySink {
public:
    bool take(std::int32_t index, Entry entry) override {
        REQUIRE(static_cast<std::size_t>(index) == entries.size() + 1);
        entries.push_back(entry);
        return true;
    }
    // The exact plan hands over no runs of regular lines.
    std::size_t takeRegularLines(std::int32_t /*lastIndex*/, std::span<const Hit> hits) override {
        failRule("a run of regular lines under the exact plan", __LINE__);
        return hits.size();
    }
    std::vector<Entry> entries;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkConversion(std::string_view(reinterpret_cast<const char*>(data), size < 300 ? size : 300));
    testing::MemoryFiles files;
    files.add(inputName, std::string(reinterpret_cast<const char*>(data), size));

    ErrorTrap trap;
    FileChannels channels(trap, files);
    EntryRecorder recorder;
    RunPass pass(channels);
    const std::int32_t entryCount = readOutputFile(pass, inputName, recorder, ReadingPlan::exact());
    const int handledError = pass.error().failure.number;
    const std::vector<Entry>& entries = recorder.entries;

    REQUIRE(handledError == 0 || handledError == error::inputPastEnd);
    REQUIRE(pass.abandoned() == (handledError != 0));
    REQUIRE(static_cast<std::size_t>(entryCount) == entries.size());
    const auto count = entries.size();
    REQUIRE(count <= (size + 1) / 2);
    if (handledError == 0) REQUIRE(count <= size / 2);
    REQUIRE((channels.find(fileToCheckChannel) != nullptr) == (handledError != 0));
    channels.closeAll();

    // The same bytes through the single-field operations.
    ErrorTrap plainTrap;
    FileChannels plainChannels(plainTrap, files);
    plainChannels.openInput(fileToCheckChannel, inputName);
    InputChannel* channel = plainChannels.inputChannel(fileToCheckChannel);
    REQUIRE(channel != nullptr);
    std::int32_t index = 0;
    while (!atEnd(*channel, plainTrap)) {
        ++index;
        REQUIRE(index <= entryCount);
        const std::int32_t date = toInt32(readNumberField(*channel, plainTrap));
        const std::int32_t pick3 = toInt32(readNumberField(*channel, plainTrap));
        REQUIRE(entries[static_cast<std::size_t>(index) - 1].date == date &&
                entries[static_cast<std::size_t>(index) - 1].pick3 == pick3);
        if (plainTrap.pending()) break;
    }
    REQUIRE(index == entryCount);
    REQUIRE(plainTrap.pending() == (handledError != 0));
    return 0;
}
