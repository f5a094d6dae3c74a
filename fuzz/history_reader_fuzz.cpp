// The draw-history reader on any bytes: it never crashes, and reading the
// bytes in pieces gives what reading them whole gives (the same problem on
// the same line, or the same draws, repeats and hits), so that no record or
// field depends on where a read of the file ended. The first byte sets the
// pieces' size (1 to 256; 0 for pieces of 16 bytes plus one, which cross the
// blocks a line is scanned in); the rest is the file, read once as it is and
// once after a header of New York's export.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "checker/history_reader.h"

namespace {

using namespace kelvodrum;

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// What a reading gave, as text to compare.
std::string outcome(std::string_view bytes, std::size_t pieceSize) {
    DrawTally tally;
    const HistoryColumns columns;
    const HistoryNames names{quoted, {"input"}};
    HistoryFileReader reader(tally, 0, columns, names);
    bool going = true;
    for (std::size_t at = 0; going && at < bytes.size(); at += pieceSize)
        going = reader.read(bytes.substr(at, pieceSize));
    if (!going || !reader.finish())
        return "problem at " + std::to_string(reader.problem().line) + ": " + reader.problem().text;
    std::string text =
        std::to_string(reader.draws()) + " draws, " + std::to_string(tally.repeated()) + " again;";
    for (const HistoryHit& hit : tally.hits())
        text +=
            " " + dateText(hit.date) + "/" + std::to_string(hit.drawTime) + "/" + std::to_string(hit.draw);
    return text;
}

void expectSame(std::string_view bytes, std::size_t pieceSize) {
    const std::string whole = outcome(bytes, bytes.size() + 1);
    const std::string pieces = outcome(bytes, pieceSize);
    if (whole == pieces) return;
    std::fprintf(stderr, "in pieces of %zu: %s\nwhole: %s\n", pieceSize, pieces.c_str(), whole.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t pieceSize = data[0] == 0 ? 17 : data[0];
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    expectSame(file, pieceSize);
    const std::string underHeader =
        "Draw Date,Midday Daily #,Midday Daily Sum,Evening Daily #,Evening Daily Sum\r\n" + std::string(file);
    expectSame(underHeader, pieceSize);
    return 0;
}
