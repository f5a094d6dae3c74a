#include "checker/csv_records.h"

#include <cstring>

namespace kelvodrum {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t stopped = std::string_view::npos;

const char* find(std::string_view bytes, std::size_t from, char wanted) {
    return static_cast<const char*>(std::memchr(bytes.data() + from, wanted, bytes.size() - from));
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
            const char* lineFeed = find(bytes, at, '\n');
            if (lineFeed != nullptr) {
                const std::string_view line =
                    bytes.substr(at, static_cast<std::size_t>(lineFeed - bytes.data()) - at);
                if (std::memchr(line.data(), '"', line.size()) == nullptr) {
                    if (!takeLine(line, sink)) return false;
                    at += line.size() + 1;
                    continue;
                }
            }
            // A line with a quote, or one that goes on in the next piece.
            inRecord_ = true;
            state_ = FieldState::start;
            recordLine_ = line_;
        }
        at = continueRecord(bytes, at, sink);
        if (at == stopped) return false;
    }
    return true;
}

bool CsvRecords::takeLine(std::string_view line, CsvRecordSink& sink) {
    if (line.size() > csvRecordByteLimit) return failWith(CsvFault::recordTooLong, line_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    fields_.clear();
    std::size_t fieldStart = 0;
    for (const char* comma = find(line, 0, ','); comma != nullptr; comma = find(line, fieldStart, ',')) {
        const auto end = static_cast<std::size_t>(comma - line.data());
        fields_.push_back(line.substr(fieldStart, end - fieldStart));
        fieldStart = end + 1;
    }
    fields_.push_back(line.substr(fieldStart));
    const CsvRecord record{line_++, fields_};
    if (sink.take(record)) return true;
    stopped_ = true;
    return false;
}

std::size_t CsvRecords::continueRecord(std::string_view bytes, std::size_t at, CsvRecordSink& sink) {
    for (; at < bytes.size(); ++at) {
        const char byte = bytes[at];
        if (recordBytes_.size() >= csvRecordByteLimit) {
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
    const bool goOn = sink.take(CsvRecord{recordLine_, fields_});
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
