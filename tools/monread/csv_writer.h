// Fields written back as RFC 4180 has them: quoted only where the field holds the delimiter, the
// quote or a line break, with each quote inside doubled.
#pragma once

#include <string_view>

namespace monread {

struct CsvDialect {
    char delimiter = ',';
    char quote = '"';
};

// The bytes that make a field need quotes, looked up in one step per byte: most fields need
// none, and every field of every row is checked.
class CsvQuoting {
public:
    explicit CsvQuoting(const CsvDialect &dialect) : dialect_(dialect)
    {
        for (unsigned char c : {static_cast<unsigned char>(dialect.delimiter),
                                static_cast<unsigned char>(dialect.quote), static_cast<unsigned char>('\n'),
                                static_cast<unsigned char>('\r')})
            special_[c] = true;
    }
    bool needs_quotes(std::string_view field) const
    {
        for (char c : field)
            if (special_[static_cast<unsigned char>(c)])
                return true;
        return false;
    }
    const CsvDialect &dialect() const { return dialect_; }

private:
    CsvDialect dialect_;
    bool special_[256] = {};
};

// Appends field to out, quoted when it must be or when quoted is set.
template <typename Sink>
void write_csv_field(Sink &out, std::string_view field, const CsvQuoting &quoting, bool quoted = false)
{
    if (!quoted && !quoting.needs_quotes(field)) {
        out.write(field);
        return;
    }
    const CsvDialect &dialect = quoting.dialect();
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
