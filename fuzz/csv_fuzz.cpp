// The CSV parser of monread's table mode (libcsv under our wrapper) and the field writer. Whatever
// the bytes, the rows must not depend on how the input is cut into chunks, an error must be the
// same error at the same row and column, and rows written back must parse to the same rows.
//
// Input layout:
//   byte 0   delimiter: value % 4 (",", ";", tab, "|")
//   byte 1   quote: bit 0 ('"' or "'")
//   byte 2   chunk size for the second parse: 1 + value (1 to 256 bytes)
//   the rest the text
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "table_input.h"
#include "tools/monread/csv_parser.h"
#include "tools/monread/csv_writer.h"

namespace {

using monread::CsvError;
using monread::CsvParser;
using monread::CsvRow;
using Rows = std::vector<std::vector<std::string>>;

struct Collect final : monread::CsvRowSink {
    Rows rows;
    bool bom = false;
    bool row(const CsvRow &row) override
    {
        rows.emplace_back(row.fields.begin(), row.fields.end());
        bom = bom || row.after_bom;
        return true;
    }
};

struct Parsed {
    bool ok;
    Rows rows;
    CsvError error;
    bool bom;
};

Parsed parse(std::string_view text, std::size_t chunk, char delimiter, char quote)
{
    Collect sink;
    CsvParser parser(delimiter, quote, sink);
    bool ok = true;
    for (std::size_t i = 0; ok && i < text.size(); i += chunk)
        ok = parser.feed(text.substr(i, chunk));
    ok = ok && parser.finish();
    return {ok, std::move(sink.rows), parser.error(), sink.bom};
}

[[noreturn]] void broken(const char *rule)
{
    std::fprintf(stderr, "csv rule broken: %s\n", rule);
    std::abort();
}

struct Text {
    std::string text;
    void write(std::string_view s) { text += s; }
    void put(char c) { text += c; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::optional<TableInput> input = table_input(data, size);
    if (!input)
        return 0;
    auto [delimiter, quote, chunk, text] = *input;

    Parsed whole = parse(text, text.size() + 1, delimiter, quote);
    Parsed pieces = parse(text, chunk, delimiter, quote);
    if (whole.ok != pieces.ok || whole.rows != pieces.rows || whole.bom != pieces.bom)
        broken("the rows depend on how the input is cut");
    if (!whole.ok && (whole.error.kind != pieces.error.kind || whole.error.row != pieces.error.row ||
                      whole.error.column != pieces.error.column))
        broken("the error depends on how the input is cut");
    if (!whole.ok && whole.error.row != whole.rows.size() + 1)
        broken("the error is not in the row after the last one handed on");
    if (!whole.ok)
        return 0;

    // Rows without fields cannot be written (a blank line is no row); every other row can.
    // A byte-order mark read past is written back first, as monread does: without it a first
    // field that begins with one would lose it on the way back.
    Text written;
    if (whole.bom)
        written.write(CsvParser::kByteOrderMark);
    Rows kept;
    monread::CsvQuoting dialect(monread::CsvDialect{delimiter, quote});
    for (const auto &row : whole.rows) {
        if (row.size() == 1 && row[0].empty())
            continue;  // written as a blank line, which is no row
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                written.put(delimiter);
            bool at_start = written.text.empty() && i == 0;  // as monread writes its first name
            monread::write_csv_field(written, row[i], dialect,
                                     at_start && std::string_view(row[i]).starts_with(CsvParser::kByteOrderMark));
        }
        written.write((data[2] & 1) != 0 ? "\r\n" : "\n");
        kept.push_back(row);
    }
    Parsed back = parse(written.text, written.text.size() + 1, delimiter, quote);
    if (!back.ok)
        broken("written rows do not parse");
    if (back.rows != kept || back.bom != (whole.bom && !kept.empty()))
        broken("written rows read back changed");
    return 0;
}
