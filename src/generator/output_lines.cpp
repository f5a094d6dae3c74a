#include "generator/output_lines.h"

#include "generator/random_source.h"
#include "services/file_channels.h"
#include "services/number_text.h"

namespace kelvodrum {

namespace {

// The digit's number string is a sign blank and the digit; the line takes
// the digit alone.
std::string digitText(int digit) { return numberString(digit).substr(1); }

}  // namespace

void writeOutputLine(FileChannels& channels, RandomSource& random, std::string_view dayLabel) {
    channels.writeText(outputChannel, dayLabel);
    channels.writeText(outputChannel, "  ");
    channels.writeText(outputChannel, digitText(random.nextDigit()));
    channels.writeText(outputChannel, digitText(random.nextDigit()));
    channels.writeText(outputChannel, digitText(random.nextDigit()));
    channels.writeLineEnd(outputChannel);
}

}  // namespace kelvodrum
