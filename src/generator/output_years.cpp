/*
 * Writes whole years of output lines, one per day, each through the run pass that tests the trap
 * after it, until the pass restarts, anotherYear declines, or anotherCycleFits rejects the count.
 */
#include "generator/output_years.h"

#include "generator/cycle_limit.h"
#include "generator/day_table.h"
#include "generator/output_lines.h"
#include "services/error_trap.h"

namespace kelvodrum {

void writeOutputYears(RunPass& pass, FileChannels& channels, RandomSource& random,
                      std::int32_t& combinationCount, const std::function<bool()>& anotherYear) {
    for (;;) {
        // Checking restart before each day stops a year midway once the handler has run, so
        // nothing more is written.
        for (int day = 1; day <= dayTable::dayCount && !pass.restart(); ++day) {
            ++combinationCount;
            pass([&] { writeOutputLine(channels, random, dayTable::label(day)); });
        }
        if (pass.restart() || !anotherYear() || !anotherCycleFits(combinationCount)) return;
    }
}

}  // namespace kelvodrum
