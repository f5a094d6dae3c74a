#include "checker/csv_records.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvodrum {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t stopped = std::string_view::npos;

// Sixteen bytes looked at together: bit k of `commas` is set where byte k
// is a comma, of `ends` where it is an LF or a quote.
struct SixteenBytes {
    std::uint32_t commas;
    std::uint32_t ends;
};
constexpr std::size_t blockBytes = 16;

#if defined(__SSE2__)
SixteenBytes sixteenBytesAt(const char* bytes) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const auto bitsOf = [&](char wanted) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(wanted))));
    };
    return {bitsOf(','), bitsOf('\n') | bitsOf('"')};
}
#else
// The high bit of each byte that is 0, the others clear, exactly.
std::uint64_t zeroBytes(std::uint64_t word) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
    return ~(((word & low7) + low7) | word | low7);
}

// The high bits of the bytes as eight bits, byte k's at bit k.
std::uint32_t compacted(std::uint64_t highBits) {
    return static_cast<std::uint32_t>(((highBits >> 7) * 0x0102040810204080ull) >> 56);
}

// Eight bytes at a time in a 64-bit word, on every processor and byte order.
SixteenBytes sixteenBytesAt(const char* bytes) {
    SixteenBytes found{0, 0};
    for (std::size_t half = 0; half < 2; ++half) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + 8 * half, sizeof word);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        const std::uint64_t ends = zeroBytes(word ^ (ones * '\n')) | zeroBytes(word ^ (ones * '"'));
        found.commas |= compacted(zeroBytes(word ^ (ones * ','))) << (8 * half);
        found.ends |= compacted(ends) << (8 * half);
    }
    return found;
}
#endif

// How many bits are set, without the processor's own count, which a
// build for every amd64 cannot assume.
std::size_t bitCount(std::uint32_t bits) {
    bits = bits - ((bits >> 1) & 0x55555555u);
    bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
    return static_cast<std::size_t>((((bits + (bits >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

}  // namespace

bool CsvRecords::read(std::string_view bytes, CsvRecordSink& sink) {
    if (fault_ != CsvFault::none || stopped_) return false;
    if (!started_) {
        // Bytes that begin like the mark wait until they are known to be it.
        std::size_t taken = 0;
        while (start_.size() < byteOrderMark.size() && taken < bytes.size() &&
               bytes[taken] == byteOrderMark[start_.size()]) {
            start_ += bytes[taken++];
        }
        bytes.remove_prefix(taken);
        if (start_.size() < byteOrderMark.size() && bytes.empty()) return true;
        started_ = true;
        if (start_ != byteOrderMark && !readPiece(start_, sink)) return false;
        start_.clear();
    }
    return readPiece(bytes, sink);
}

bool CsvRecords::finish(CsvRecordSink& sink) {
    if (fault_ != CsvFault::none || stopped_) return false;
    if (!started_) {
        started_ = true;
        if (!start_.empty() && !readPiece(start_, sink)) return false;
    }
    if (!inRecord_) return true;
    if (state_ == FieldState::quoted) return failWith(CsvFault::unclosedQuote, quoteLine_);
    return endRecord(sink);
}

bool CsvRecords::readPiece(std::string_view bytes, CsvRecordSink& sink) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (!inRecord_) {
            const std::size_t lineFeed = splitLine(bytes, at);
            if (lineFeed != std::string_view::npos) {
                if (lineFeed - at > csvRecordByteLimit) return failWith(CsvFault::recordTooLong, line_);
                const CsvRecord record{line_++, fields_, fieldCount_};
                if (!sink.take(record)) {
                    stopped_ = true;
                    return false;
                }
                at = lineFeed + 1;
                continue;
            }
            // A line with a quote, or one that goes on in the next piece.
            inRecord_ = true;
            state_ = FieldState::start;
            recordLine_ = line_;
            recordSize_ = 0;
        }
        at = continueRecord(bytes, at, sink);
        if (at == stopped) return false;
    }
    return true;
}

std::size_t CsvRecords::splitLine(std::string_view bytes, std::size_t at) {
    fields_.clear();
    const char* const data = bytes.data();
    std::size_t fieldStart = at;
    // Fields past those kept are only counted.
    std::size_t kept = 0;
    std::size_t counted = 0;
    const auto endField = [&](std::size_t end) {
        if (kept < fieldsKept_) {
            fields_.emplace_back(data + fieldStart, end - fieldStart);
            ++kept;
        } else {
            ++counted;
        }
        fieldStart = end + 1;
    };
    // The LF or quote at i: the line's end, or npos.
    const auto lineEnd = [&](std::size_t i) {
        if (data[i] != '\n') return std::string_view::npos;
        endField(i > fieldStart && data[i - 1] == '\r' ? i - 1 : i);
        fieldCount_ = kept + counted;
        return i;
    };
    std::size_t next = at;
    for (; next + blockBytes <= bytes.size(); next += blockBytes) {
        const SixteenBytes block = sixteenBytesAt(data + next);
        // The commas before the first LF or quote.
        std::uint32_t commas =
            block.ends == 0 ? block.commas : block.commas & ((block.ends & (0 - block.ends)) - 1);
        for (; commas != 0 && kept < fieldsKept_; commas &= commas - 1)
            endField(next + static_cast<std::size_t>(std::countr_zero(commas)));
        if (commas != 0) {
            counted += bitCount(commas);
            fieldStart = next + static_cast<std::size_t>(31 - std::countl_zero(commas)) + 1;
        }
        if (block.ends != 0) return lineEnd(next + static_cast<std::size_t>(std::countr_zero(block.ends)));
    }
    for (; next < bytes.size(); ++next) {
        if (data[next] == ',') endField(next);
        if (data[next] == '\n' || data[next] == '"') return lineEnd(next);
    }
    return std::string_view::npos;
}

std::size_t CsvRecords::continueRecord(std::string_view bytes, std::size_t at, CsvRecordSink& sink) {
    for (; at < bytes.size(); ++at) {
        const char byte = bytes[at];
        // Every byte counts, as on a line split whole, but the LF that ends
        // the record.
        const bool endsRecord = byte == '\n' && state_ != FieldState::quoted;
        if (!endsRecord && recordSize_++ == csvRecordByteLimit) {
            failWith(CsvFault::recordTooLong, recordLine_);
            return stopped;
        }
        if (carriageReturn_) {
            carriageReturn_ = false;
            if (byte != '\n') {
                // A CR inside an unquoted field is its text; after a closing
                // quote it is text where none may be.
                if (state_ != FieldState::unquoted) {
                    failWith(CsvFault::textAfterClosingQuote, line_);
                    return stopped;
                }
                recordBytes_ += '\r';
            }
        }
        if (state_ == FieldState::start) {
            if (byte == '"') {
                state_ = FieldState::quoted;
                quoteLine_ = line_;
                continue;
            }
            state_ = FieldState::unquoted;
        }
        if (byte == '\n') ++line_;
        switch (state_) {
            case FieldState::quoted:
                if (byte == '"') {
                    state_ = FieldState::quoteInQuoted;
                } else {
                    recordBytes_ += byte;
                }
                continue;
            case FieldState::quoteInQuoted:
                if (byte == '"') {
                    // A doubled quote stands for one.
                    recordBytes_ += byte;
                    state_ = FieldState::quoted;
                    continue;
                }
                if (byte != ',' && byte != '\n' && byte != '\r') {
                    failWith(CsvFault::textAfterClosingQuote, line_);
                    return stopped;
                }
                break;
            case FieldState::unquoted:
                if (byte == '"') {
                    failWith(CsvFault::quoteInUnquotedField, line_);
                    return stopped;
                }
                break;
            case FieldState::start:
                break;
        }
        if (byte == ',') {
            endField();
        } else if (byte == '\n') {
            return endRecord(sink) ? at + 1 : stopped;
        } else if (byte == '\r') {
            carriageReturn_ = true;
        } else {
            recordBytes_ += byte;
        }
    }
    return at;
}

void CsvRecords::endField() {
    fieldEnds_.push_back(recordBytes_.size());
    state_ = FieldState::start;
}

bool CsvRecords::endRecord(CsvRecordSink& sink) {
    fieldEnds_.push_back(recordBytes_.size());
    fields_.clear();
    std::size_t fieldStart = 0;
    for (const std::size_t end : fieldEnds_) {
        fields_.push_back(std::string_view(recordBytes_).substr(fieldStart, end - fieldStart));
        fieldStart = end;
    }
    const bool goOn = sink.take(CsvRecord{recordLine_, fields_, fields_.size()});
    recordBytes_.clear();
    fieldEnds_.clear();
    inRecord_ = false;
    carriageReturn_ = false;
    state_ = FieldState::start;
    stopped_ = !goOn;
    return goOn;
}

bool CsvRecords::failWith(CsvFault fault, std::uint64_t line) {
    fault_ = fault;
    faultLine_ = line;
    return false;
}

}  // namespace kelvodrum
