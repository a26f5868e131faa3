// Rows of delimited text (RFC 4180: quoted fields, doubled quotes, line breaks inside quotes)
// through libcsv's strict streaming parser, fed in chunks of any size.
#pragma once

#include <csv.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "csv_fields.h"

namespace monread {

// One parsed row: its fields as they were after unquoting, valid until the next row.
struct CsvRow {
    enum class Ending { lf, crlf, cr };
    CsvFields fields;
    Ending ending = Ending::lf;  // the row's line break ("\n" for a last row without one)
    bool last = false;  // the input ended the row: it had no line break
    bool after_bom = false;  // the first row, after a UTF-8 byte-order mark the input began with
};

class CsvRowSink {
public:
    // false stops the parse (the sink could not take the row).
    virtual bool row(const CsvRow &row) = 0;

protected:
    ~CsvRowSink() = default;
};

// Why a parse stopped, with where: rows and columns counted from 1, the header being row 1.
struct CsvError {
    enum class Kind {
        none,
        unterminated_quote,        // the input ended inside a quoted field
        quote_in_unquoted_field,   // x"y
        text_after_closing_quote,  // "x"y
        too_long,
        out_of_memory,
        stopped,
    };
    Kind kind = Kind::none;
    std::uint64_t row = 0;
    std::uint64_t column = 0;
    bool malformed() const noexcept
    {
        return kind == Kind::unterminated_quote || kind == Kind::quote_in_unquoted_field ||
               kind == Kind::text_after_closing_quote;
    }
    std::string message() const;
};

class CsvParser {
public:
    // A field may hold kMaxFieldBytes (a little more fails), a row kMaxRowBytes: memory stays
    // flat whatever the file, and an unterminated quote fails there instead of at the end.
    static constexpr std::size_t kMaxFieldBytes = std::size_t{1} << 20;
    static constexpr std::size_t kMaxRowBytes = std::size_t{16} << 20;

    CsvParser(char delimiter, char quote, CsvRowSink &sink);
    ~CsvParser();
    CsvParser(const CsvParser &) = delete;
    CsvParser &operator=(const CsvParser &) = delete;

    // A UTF-8 byte-order mark at the very start is no part of the first field: it is read past,
    // and told with the first row.
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

    // For a parse that begins inside the input, where a byte-order mark would be text.
    void no_byte_order_mark() noexcept { mark_settled_ = true; }

    // Parses the next bytes of the input; false once the parse has stopped (see error()).
    bool feed(std::string_view bytes);
    // The end of the input: the last row, if it had no line break; false on an error.
    bool finish();

    const CsvError &error() const noexcept { return error_; }
    std::uint64_t rows() const noexcept { return rows_; }  // rows handed to the sink

private:
    static void on_field(void *bytes, std::size_t size, void *self);
    static void on_row_end(int terminator, void *self);
    void fail(CsvError::Kind kind);
    void take_parser_error(CsvError::Kind malformed);
    std::string_view past_byte_order_mark(std::string_view bytes);
    bool parse(std::string_view bytes);
    void hand_on(CsvRow::Ending ending, bool last);
    void hand_on_row_ended_by_cr();

    csv_parser parser_;
    CsvRowSink &sink_;
    char quote_;
    CsvRow row_;             // its fields are the row so far
    bool after_cr_ = false;  // row_ ended with "\r": the next byte tells "\r\n"
    std::uint64_t rows_ = 0;
    CsvError error_;
    std::size_t mark_bytes_ = 0;  // of the byte-order mark, seen at the start so far
    bool mark_settled_ = false;   // whether the input begins with one is known
    bool mark_ = false;
};

}  // namespace monread
