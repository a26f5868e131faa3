#include "csv_parser.h"

#include <cstdlib>
#include <cstring>

namespace monread {
namespace {

// Room libcsv's buffer takes beyond the field's bytes as it grows in steps.
constexpr std::size_t kBufferSlack = 1024;

// libcsv grows its field buffer through this; refusing past the limit ends the parse with
// CSV_ENOMEM at a buffer near the limit, which is how a too long field is told apart.
void *bounded_realloc(void *old, std::size_t size)
{
    if (size > CsvParser::kMaxFieldBytes + kBufferSlack)
        return nullptr;
    return std::realloc(old, size);
}

// Blanks are data: without this libcsv trims them around unquoted fields.
int no_blanks(unsigned char) { return 0; }

}  // namespace

std::string CsvError::message() const
{
    std::string where = "row " + std::to_string(row) + ", column " + std::to_string(column);
    switch (kind) {
    case Kind::none:
        return "";
    case Kind::unterminated_quote:
        return "malformed CSV at " + where + ": a quoted field is never closed: its closing quote is missing";
    case Kind::quote_in_unquoted_field:
        return "malformed CSV at " + where +
               ": a quote inside an unquoted field: quote the whole field and double the quotes inside";
    case Kind::text_after_closing_quote:
        return "malformed CSV at " + where +
               ": text after a closing quote: a quote inside a quoted field is doubled";
    case Kind::too_long:
        return "CSV field too long at " + where + ": more than " +
               std::to_string(CsvParser::kMaxFieldBytes) + " bytes in a field or " +
               std::to_string(CsvParser::kMaxRowBytes) + " in a row";
    case Kind::out_of_memory:
        return "out of memory parsing CSV at " + where;
    case Kind::stopped:
        return "stopped at " + where;
    }
    return "";
}

CsvParser::CsvParser(char delimiter, char quote, CsvRowSink &sink) : sink_(sink), quote_(quote)
{
    csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL);
    csv_set_delim(&parser_, static_cast<unsigned char>(delimiter));
    csv_set_quote(&parser_, static_cast<unsigned char>(quote));
    csv_set_space_func(&parser_, no_blanks);
    csv_set_realloc_func(&parser_, bounded_realloc);
    csv_set_free_func(&parser_, std::free);
}

CsvParser::~CsvParser() { csv_free(&parser_); }

void CsvParser::fail(CsvError::Kind kind)
{
    if (error_.kind != CsvError::Kind::none)
        return;
    error_.kind = kind;
    error_.row = rows_ + 1;
    error_.column = row_.fields.size() + 1;
}

// malformed: what a parse error means where it happened.
void CsvParser::take_parser_error(CsvError::Kind malformed)
{
    int code = csv_error(&parser_);
    if (code == CSV_EPARSE)
        fail(malformed);
    else if (code == CSV_ENOMEM && csv_get_buffer_size(&parser_) >= kMaxFieldBytes)
        fail(CsvError::Kind::too_long);
    else
        fail(CsvError::Kind::out_of_memory);
}

void CsvParser::on_field(void *bytes, std::size_t size, void *data)
{
    auto &self = *static_cast<CsvParser *>(data);
    self.hand_on_row_ended_by_cr();  // a field began after the "\r"
    if (self.error_.kind != CsvError::Kind::none)
        return;
    CsvFields &fields = self.row_.fields;
    if (fields.field_bytes() + size + fields.size() > kMaxRowBytes) {  // empty fields count too
        self.fail(CsvError::Kind::too_long);
        return;
    }
    fields.append(std::string_view(static_cast<const char *>(bytes), size));
}

// libcsv ends a row at its "\r" and, told to report every line break, hands the "\n" after it
// on as a row of no fields: a row ended by "\r" waits for what comes next. Other rows of no
// fields are blank lines, which are no rows.
void CsvParser::on_row_end(int terminator, void *data)
{
    auto &self = *static_cast<CsvParser *>(data);
    if (self.error_.kind != CsvError::Kind::none)
        return;
    if (self.after_cr_ && terminator == '\n') {  // no field came between: a field hands it on
        self.after_cr_ = false;
        self.hand_on(CsvRow::Ending::crlf, false);
        return;
    }
    self.hand_on_row_ended_by_cr();
    if (self.error_.kind != CsvError::Kind::none || self.row_.fields.empty())
        return;
    if (terminator == '\r')
        self.after_cr_ = true;
    else
        self.hand_on(CsvRow::Ending::lf, terminator == -1);
}

// The row waiting after its "\r", once what follows is not "\n".
void CsvParser::hand_on_row_ended_by_cr()
{
    if (!after_cr_)
        return;
    after_cr_ = false;
    if (error_.kind == CsvError::Kind::none)
        hand_on(CsvRow::Ending::cr, false);
}

void CsvParser::hand_on(CsvRow::Ending ending, bool last)
{
    CsvRow &row = row_;
    row.ending = ending;
    row.last = last;
    row.after_bom = mark_ && rows_ == 0;
    if (!sink_.row(row)) {
        fail(CsvError::Kind::stopped);
        return;
    }
    ++rows_;
    row.fields.clear();
}

// The bytes after a byte-order mark at the start of the input, which may come in pieces; the
// start of one followed by anything else was text, and is parsed as such.
std::string_view CsvParser::past_byte_order_mark(std::string_view bytes)
{
    while (!bytes.empty() && mark_bytes_ < kByteOrderMark.size() && bytes[0] == kByteOrderMark[mark_bytes_]) {
        ++mark_bytes_;
        bytes.remove_prefix(1);
    }
    if (mark_bytes_ == kByteOrderMark.size()) {
        mark_settled_ = mark_ = true;
    } else if (!bytes.empty()) {
        mark_settled_ = true;
        parse(kByteOrderMark.substr(0, mark_bytes_));
    }
    return bytes;
}

bool CsvParser::feed(std::string_view bytes)
{
    if (error_.kind != CsvError::Kind::none)
        return false;
    if (!mark_settled_)
        bytes = past_byte_order_mark(bytes);
    return parse(bytes);
}

bool CsvParser::parse(std::string_view bytes)
{
    if (error_.kind != CsvError::Kind::none)
        return false;
    if (bytes.empty())
        return true;
    std::size_t parsed = csv_parse(&parser_, bytes.data(), bytes.size(), on_field, on_row_end, this);
    if (parsed != bytes.size()) {
        hand_on_row_ended_by_cr();  // the bad byte is in the row after it
        // A strict parse stops at the byte it cannot take: a quote there is one inside an
        // unquoted field; anything else follows a quoted field's closing quote (blanks are data,
        // so a blank too).
        bool quote = parsed < bytes.size() && bytes[parsed] == quote_;
        take_parser_error(quote ? CsvError::Kind::quote_in_unquoted_field
                                : CsvError::Kind::text_after_closing_quote);
    }
    return error_.kind == CsvError::Kind::none;
}

bool CsvParser::finish()
{
    if (!mark_settled_) {  // the input was the start of a byte-order mark, or less
        mark_settled_ = true;
        parse(kByteOrderMark.substr(0, mark_bytes_));
    }
    if (error_.kind != CsvError::Kind::none)
        return false;
    if (csv_fini(&parser_, on_field, on_row_end, this) != 0) {
        hand_on_row_ended_by_cr();
        take_parser_error(CsvError::Kind::unterminated_quote);  // the end is only wrong inside quotes
    }
    hand_on_row_ended_by_cr();  // the input ended after a "\r"
    return error_.kind == CsvError::Kind::none;
}

}  // namespace monread
