#pragma once

#include <string>

namespace kelvodrum {

class DrawTally;

// What `kelvodrum history` prints: a table with a row for each draw time and
// one for all of them together (the first and last day with a draw, the
// draws, those on days that can be hits, the hits, the hits a fair draw
// gives on average and the chance of at least as many), then every hit, one
// line each, by day: date, draw time, draw. Draw times are shown as
// shownName shows a name, so that no control character in a file reaches
// the terminal.
std::string historyReport(const DrawTally& tally);

// The hits alone as CSV for other tools: a header "date,draw time,draw",
// then a line for each hit, by day ("2002-09-11,Evening,911"), LF line
// ends, a draw time quoted as RFC 4180 has it where it holds a comma, a
// quote or a line end.
std::string historyHitsCsv(const DrawTally& tally);

}  // namespace kelvodrum
