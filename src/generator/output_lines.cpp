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
    channels.writeText(generatedFileChannel, dayLabel);
    channels.writeText(generatedFileChannel, "  ");
    channels.writeText(generatedFileChannel, digitText(random.nextDigit()));
    channels.writeText(generatedFileChannel, digitText(random.nextDigit()));
    channels.writeText(generatedFileChannel, digitText(random.nextDigit()));
    channels.writeLineEnd(generatedFileChannel);
}

}  // namespace kelvodrum
