// Fields written back as RFC 4180 has them: quoted only where the field holds the delimiter, the
// quote or a line break, with each quote inside doubled.
#pragma once

#include <string>
#include <string_view>

namespace monread {

struct CsvDialect {
    char delimiter = ',';
    char quote = '"';
};

inline bool needs_quotes(std::string_view field, const CsvDialect &dialect)
{
    for (char c : field)
        if (c == dialect.delimiter || c == dialect.quote || c == '\n' || c == '\r')
            return true;
    return false;
}

// Appends field to out, quoted when it must be.
template <typename Sink>
void write_csv_field(Sink &out, std::string_view field, const CsvDialect &dialect)
{
    if (!needs_quotes(field, dialect)) {
        out.write(field);
        return;
    }
    out.put(dialect.quote);
    for (std::size_t start = 0;;) {
        std::size_t q = field.find(dialect.quote, start);
        if (q == std::string_view::npos) {
            out.write(field.substr(start));
            break;
        }
        out.write(field.substr(start, q + 1 - start));  // the quote itself, then its double
        out.put(dialect.quote);
        start = q + 1;
    }
    out.put(dialect.quote);
}

}  // namespace monread
