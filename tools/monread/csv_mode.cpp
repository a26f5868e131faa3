#include "csv_mode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "any_value_text.h"
#include "complain.h"
#include "csv_parser.h"
#include "csv_writer.h"
#include "cut_limit.h"
#include "exit_status.h"
#include "stop_signal.h"

namespace monread {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
constexpr std::size_t kShownBytes = 40;

// A header name as it can stand in a message: printable ASCII, the rest as \xHH, shortened.
std::string shown(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (out.size() >= kShownBytes) {
            out += "...";
            break;
        }
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return "\"" + out + "\"";
}

// A name the header has more than once could mean either column: the choice is the user's.
std::string named_twice(std::string_view name, const std::vector<std::size_t> &places)
{
    std::string columns, choices;
    for (std::size_t k = 0; k < places.size(); ++k) {
        std::string sep = k == 0 ? "" : k + 1 == places.size() ? " and " : ", ";
        std::string number = std::to_string(places[k] + 1);
        columns += sep + number;
        choices += (k + 1 == places.size() ? " or " : k == 0 ? "" : ", ") + std::string("-c ") + number;
    }
    std::string times = places.size() == 2 ? "twice" : std::to_string(places.size()) + " times";
    return "column " + shown(name) + " is in the header " + times + ", as columns " + columns +
           ": choose one by number (" + choices + ")";
}

bool is_number(std::string_view text)
{
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// One selected column and what its reads came to.
struct Column {
    ColumnChoice choice;
    std::optional<monrd::InputFormat> format;  // none for a column read in any currency
    std::size_t index = 0;  // 0-based, once the header (or the first row) has been seen
    std::uint64_t missing = 0, refused = 0, cut = 0;
};

class Table final : public CsvRowSink {
public:
    Table(const CsvCommandLine &csv, const CsvRunSettings &settings, std::vector<Column> columns,
          Output &out)
        : csv_(csv), settings_(settings), dialect_{csv.delimiter, csv.quote},
          quoting_(dialect_), columns_(std::move(columns)), out_(out), any_text_(settings.runtime, settings.style)
    {
    }

    bool row(const CsvRow &row) override
    {
        if (stop_signal() != 0)
            return false;  // a signal: the rows written so far are the output
        if (!ending_known_ || !row.last)
            ending_ = row.ending;  // a last row without a line break ends as the one before it
        ending_known_ = true;
        if (!resolved_) {
            if (!resolve(row))
                return false;
            if (row.after_bom)  // the output is the input's with columns added: its mark too
                out_.write(CsvParser::kByteOrderMark);
            if (csv_.header)
                return write_header(row.fields, row.after_bom);
            write_header(row.fields, false);
        }
        ++rows_;
        write_data(row.fields);
        return out_.error() == 0;  // once the output fails there is no point reading on
    }

    std::uint64_t rows() const noexcept { return rows_; }
    const std::string &usage_error() const noexcept { return usage_error_; }
    const std::vector<Column> &columns() const noexcept { return columns_; }

private:
    // Each column's place, from its header name or number; a column the header lacks is a usage
    // error that lists the header's columns.
    bool resolve(const CsvRow &first)
    {
        resolved_ = true;
        for (Column &c : columns_) {
            const std::string &name = c.choice.column;
            bool found = false;
            if (is_number(name)) {
                std::size_t n = std::stoul(name);
                found = n >= 1 && (!csv_.header || n <= first.fields.size());
                c.index = n - 1;
            } else if (csv_.header) {
                std::vector<std::size_t> places;
                std::size_t i = 0;
                for (std::string_view field : first.fields) {
                    if (field == name)
                        places.push_back(i);
                    ++i;
                }
                if (places.size() > 1) {
                    usage_error_ = named_twice(name, places);
                    return false;
                }
                found = !places.empty();
                if (found)
                    c.index = places[0];
            } else {
                usage_error_ = "column " + shown(name) + ": without a header (-H) columns are "
                               "chosen by number";
                return false;
            }
            if (!found) {
                usage_error_ = "column " + shown(name) + " is not in the header; its columns are";
                std::size_t i = 0;
                for (std::string_view field : first.fields) {
                    usage_error_ += (i == 0 ? " " : ", ") + std::to_string(i + 1) + " " + shown(field);
                    ++i;
                }
                if (first.fields.empty())
                    usage_error_ += " none";
                return false;
            }
        }
        return order_columns();
    }

    // The chosen columns in the order of the row, so that a row is matched against them in one
    // pass whatever the numbers chosen (-H -c 999999999 costs nothing). A column chosen twice is
    // told at its second choice, as the command line has them.
    bool order_columns()
    {
        order_.resize(columns_.size());
        for (std::size_t k = 0; k < columns_.size(); ++k)
            order_[k] = k;
        std::sort(order_.begin(), order_.end(), [this](std::size_t a, std::size_t b) {
            return columns_[a].index != columns_[b].index ? columns_[a].index < columns_[b].index : a < b;
        });
        std::size_t twice = columns_.size();  // the first -c entry whose column an earlier one chose
        for (std::size_t j = 1; j < order_.size(); ++j)
            if (columns_[order_[j]].index == columns_[order_[j - 1]].index)
                twice = std::min(twice, order_[j]);
        if (twice < columns_.size()) {
            usage_error_ = "column " + std::to_string(columns_[twice].index + 1) + " is chosen twice";
            return false;
        }
        return true;
    }

    // Walks the chosen columns along a row: the one at input column i, or null.
    class Chosen {
    public:
        Chosen(const std::vector<std::size_t> &order, std::vector<Column> &columns)
            : order_of_(order), columns_of_(columns)
        {
        }
        // i counts up from 0 along the row.
        Column *at(std::size_t i)
        {
            if (next_ == order_of_.size() || columns_of_[order_of_[next_]].index != i)
                return nullptr;
            return &columns_of_[order_of_[next_++]];
        }

    private:
        const std::vector<std::size_t> &order_of_;
        std::vector<Column> &columns_of_;
        std::size_t next_ = 0;
    };

    void end_row()
    {
        switch (ending_) {
        case CsvRow::Ending::lf:
            out_.put('\n');
            break;
        case CsvRow::Ending::crlf:
            out_.write("\r\n");
            break;
        case CsvRow::Ending::cr:
            out_.put('\r');
            break;
        }
    }

    // The header with "<name>_value" beside each chosen column (and "<name>_currency" after it
    // for a column of any currency); without a header the columns' numbers stand for their names.
    bool write_header(const CsvFields &names, bool after_bom)
    {
        Chosen chosen(order_, columns_);
        std::size_t i = 0;
        for (std::string_view field : names) {
            if (i > 0)
                out_.put(dialect_.delimiter);
            std::string number = std::to_string(i + 1);
            std::string_view name = csv_.header ? field : std::string_view(number);
            // Unquoted at the start of the output, a name's first bytes would read back as a mark.
            bool quoted = i == 0 && !after_bom && name.starts_with(CsvParser::kByteOrderMark);
            write_csv_field(out_, name, quoting_, quoted);
            const Column *c = chosen.at(i);
            if (c != nullptr && !csv_.replace) {
                out_.put(dialect_.delimiter);
                write_csv_field(out_, std::string(name) + "_value", quoting_);
            }
            if (c != nullptr && !c->format) {
                out_.put(dialect_.delimiter);
                write_csv_field(out_, std::string(name) + "_currency", quoting_);
            }
            ++i;
        }
        end_row();
        return out_.error() == 0;
    }

    void write_data(const CsvFields &fields)
    {
        Chosen chosen(order_, columns_);
        std::size_t i = 0;
        for (std::string_view field : fields) {
            if (i > 0)
                out_.put(dialect_.delimiter);
            Column *c = chosen.at(i++);
            if (c == nullptr) {
                write_csv_field(out_, field, quoting_);
                continue;
            }
            if (!csv_.replace) {
                write_csv_field(out_, field, quoting_);
                out_.put(dialect_.delimiter);
            }
            write_value(*c, field);
        }
        // A row too short for a column keeps its shape: its value is empty, counted missing.
        for (Column &c : columns_)
            if (c.index >= fields.size())
                ++c.missing;
        end_row();
    }

    void write_value(Column &c, std::string_view field)
    {
        if (!c.format)
            return write_any_value(c, field);
        if (field.size() > cut_limit(*c.format, settings_.read_options))
            ++c.cut;
        monrd::Reading r = written_reading(
            *c.format, settings_.runtime.read(*c.format, field, settings_.locale, settings_.read_options),
            settings_.style);
        if (!r.has_value()) {
            ++(r.missing == monrd::Missing::refused ? c.refused : c.missing);
            return;  // an empty field
        }
        char number[kNumberRoom];
        char *end = monread::write_value(*c.format, r, settings_.style, number);
        out_.write(std::string_view(number, static_cast<std::size_t>(end - number)));
    }

    // The value, the delimiter and the currency; both empty when the field gives no value.
    void write_any_value(Column &c, std::string_view field)
    {
        monrd::CurrencyReading r = settings_.runtime.read_any(field, settings_.any_locale, settings_.any_options);
        char number[kNumberRoom];
        char *end = any_text_.write(r, number);
        if (end != nullptr) {
            out_.write(std::string_view(number, static_cast<std::size_t>(end - number)));
            out_.put(dialect_.delimiter);
            write_csv_field(out_, r.currency, quoting_);
            return;
        }
        bool refused = r.reading.missing == monrd::Missing::refused || r.reading.has_value();
        ++(refused ? c.refused : c.missing);
        out_.put(dialect_.delimiter);
    }

    const CsvCommandLine &csv_;
    const CsvRunSettings &settings_;
    CsvDialect dialect_;
    CsvQuoting quoting_;
    std::vector<Column> columns_;
    Output &out_;
    std::vector<std::size_t> order_;  // places in columns_, by input column
    bool resolved_ = false;
    AnyValueText any_text_;
    CsvRow::Ending ending_ = CsvRow::Ending::lf;
    bool ending_known_ = false;
    std::uint64_t rows_ = 0;  // data rows
    std::string usage_error_;
};

std::string summary(const Table &table)
{
    std::string line = std::to_string(table.rows()) + (table.rows() == 1 ? " row" : " rows") + " read";
    for (const Column &c : table.columns())
        line += "; " + shown(c.choice.column) + ": " + std::to_string(c.missing) + " missing, " +
                std::to_string(c.refused) + " refused, " + std::to_string(c.cut) + " cut";
    return line;
}

}  // namespace

int run_csv(const CsvCommandLine &csv, const CsvRunSettings &settings, Output &out)
{
    // Every column's input format is settled before anything is read.
    std::vector<Column> columns;
    for (const ColumnChoice &choice : csv.columns) {
        try {
            std::optional<monrd::InputFormat> format;
            if (!choice.reads_any())
                format = choice.informat ? settings.runtime.input_format(*choice.informat) : *settings.default_format;
            columns.push_back(Column{choice, format});
        } catch (const monrd::Error &e) {
            complain("column " + shown(choice.column) + ": " + e.what());
            return kUsage;
        }
    }

    struct stat st {};
    bool regular = ::fstat(settings.input_fd, &st) == 0 && S_ISREG(st.st_mode);
    std::unique_ptr<ProgressBar> progress;
    if (progress_wanted(settings.progress, ::isatty(STDERR_FILENO) == 1, regular))
        progress = std::make_unique<ProgressBar>(STDERR_FILENO, regular ? st.st_size : 0, steady_seconds);

    Table table(csv, settings, std::move(columns), out);
    CsvParser parser(csv.delimiter, csv.quote, table);
    std::vector<char> buffer(kChunk);
    std::uint64_t done = 0;
    int read_error = 0;
    bool parsed = true;
    // A signal ends the read between rows; the row the parser holds unfinished is dropped.
    while (stop_signal() == 0) {
        ssize_t n = ::read(settings.input_fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            read_error = errno;
            break;
        }
        if (n == 0) {
            parsed = parser.finish();
            break;
        }
        done += static_cast<std::uint64_t>(n);
        if (!parser.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
            parsed = false;
            break;
        }
        if (progress)
            progress->update(done, table.rows());
    }
    if (progress)
        progress->finish();

    if (!table.usage_error().empty()) {
        complain(table.usage_error());
        return kUsage;
    }
    bool flushed = out.flush();
    int status = kDone;
    if (read_error != 0) {
        complain("cannot read " + settings.input_name + ": " + std::strerror(read_error));
        status = kInputOutput;
    } else if (!parsed && parser.error().kind != CsvError::Kind::stopped) {
        complain(settings.input_name + ": " + parser.error().message());
        status = kInputOutput;
    }
    if (!flushed) {
        complain(std::string("cannot write the output: ") + std::strerror(out.error()));
        return kInputOutput;
    }
    if (stop_signal() != 0) {
        complain(std::string("stopped by ") + stop_signal_name(stop_signal()));
        status = stopped_status(stop_signal());
    }
    complain(summary(table));
    return status;
}

}  // namespace monread
