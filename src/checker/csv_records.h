#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvodrum {

// One record of a CSV file: its fields, quotes taken off and doubled quotes
// made single, and the line it starts on (1 for the first). The fields are
// valid only while the sink looks at them.
struct CsvRecord {
    std::uint64_t line = 0;
    // Its first fields: all of them, or as many as CsvRecords keeps.
    std::span<const std::string_view> fields;
    // How many fields it has.
    std::size_t fieldCount = 0;
};

// Where the records go, in file order.
class CsvRecordSink {
public:
    virtual ~CsvRecordSink() = default;
    // Takes a record; false stops the reading.
    virtual bool take(const CsvRecord& record) = 0;
};

// What makes bytes no CSV.
enum class CsvFault {
    none,
    quoteInUnquotedField,   // ab"c
    textAfterClosingQuote,  // "ab"c
    unclosedQuote,          // "ab... to the end of the input
    recordTooLong,          // more than csvRecordByteLimit bytes before its LF
};

// The most bytes one record may hold: far more than any draw history's
// line, and a bound on the memory a file without line ends can take.
inline constexpr std::size_t csvRecordByteLimit = 1 << 20;

// Splits a stream of bytes into CSV records as RFC 4180 has them: fields
// separated by commas, records by LF or CR LF; a field in double quotes may
// hold commas, line ends and doubled quotes. A UTF-8 byte-order mark at the
// very start is skipped. The bytes may come in pieces of any size, split
// anywhere; a record is handed over once its line end has come, or at the
// end for a last line without one. Lines without a quote are split where
// they lie in the piece, without a copy.
class CsvRecords {
public:
    // Reads the next piece of the input: false once a fault has been found
    // or the sink has stopped the reading.
    bool read(std::string_view bytes, CsvRecordSink& sink);
    // The end of the input: hands over a last record without a line end.
    // False for a fault (a quoted field still open) or a stop.
    bool finish(CsvRecordSink& sink);

    // Keeps only the first `count` fields of the lines that follow and
    // counts the others, for a reader that needs no more: a line of New
    // York's export has 13 fields and the draws are in the first four. A
    // line with a quote may still hand over all its fields.
    void keepFields(std::size_t count) { fieldsKept_ = count; }

    CsvFault fault() const { return fault_; }
    // The line the fault was found on: where the quote of an unclosed field
    // opened, where a record too long began.
    std::uint64_t faultLine() const { return faultLine_; }

private:
    enum class FieldState { start, unquoted, quoted, quoteInQuoted };

    bool readPiece(std::string_view bytes, CsvRecordSink& sink);
    // Splits the line from bytes[at] on into fields_ (a CR before its LF
    // left out) and gives the index of its LF; npos for a line with a quote
    // or one that goes on past the piece.
    std::size_t splitLine(std::string_view bytes, std::size_t at);
    // Goes on with a record byte by byte from bytes[at], until its end or
    // the end of the piece: the index after what it consumed, or npos after
    // a fault or a stop.
    std::size_t continueRecord(std::string_view bytes, std::size_t at, CsvRecordSink& sink);
    void endField();
    bool endRecord(CsvRecordSink& sink);
    bool failWith(CsvFault fault, std::uint64_t line);

    // The next byte's line.
    std::uint64_t line_ = 1;
    // The first bytes while they may be a byte-order mark.
    std::string start_;
    bool started_ = false;
    // A record read byte by byte: its fields' bytes, the end of each field
    // in them, and where it and its last quoted field began.
    bool inRecord_ = false;
    FieldState state_ = FieldState::start;
    bool carriageReturn_ = false;
    std::string recordBytes_;
    // Its bytes so far, quotes, commas and line ends within it included.
    std::size_t recordSize_ = 0;
    std::vector<std::size_t> fieldEnds_;
    std::uint64_t recordLine_ = 0;
    std::uint64_t quoteLine_ = 0;
    std::vector<std::string_view> fields_;
    std::size_t fieldCount_ = 0;
    std::size_t fieldsKept_ = SIZE_MAX;
    CsvFault fault_ = CsvFault::none;
    std::uint64_t faultLine_ = 0;
    bool stopped_ = false;
};

}  // namespace kelvodrum
