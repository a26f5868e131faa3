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
#include "chunk_pool.h"
#include "exit_status.h"
#include "jobs.h"
#include "stop_signal.h"
#include "table_chunks.h"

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

void write_ending(Output &out, CsvRow::Ending ending)
{
    switch (ending) {
    case CsvRow::Ending::lf:
        out.put('\n');
        break;
    case CsvRow::Ending::crlf:
        out.write("\r\n");
        break;
    case CsvRow::Ending::cr:
        out.put('\r');
        break;
    }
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

    // A table for the rows of one chunk, read on another thread: the columns as resolved placed
    // them, nothing counted yet, the rows written to out. A last row without a line break
    // that is the chunk's first row leaves its ending open: the row before it is in another chunk.
    Table(const Table &resolved, Output &out)
        : csv_(resolved.csv_), settings_(resolved.settings_), dialect_(resolved.dialect_), quoting_(dialect_),
          columns_(resolved.columns_), out_(out), order_(resolved.order_), resolved_(true),
          any_text_(settings_.runtime, settings_.style), ending_known_(true), in_chunk_(true), whole_chunks_(true)
    {
        for (Column &c : columns_)
            c.missing = c.refused = c.cut = 0;
    }

    bool row(const CsvRow &row) override
    {
        // A signal: the rows written so far are the output. Rows that come in chunks were read
        // before it came, and are all written.
        if (!whole_chunks_ && stop_signal() != 0)
            return false;
        if (!ending_known_ || !row.last)
            ending_ = row.ending;  // a last row without a line break ends as the one before it
        ending_known_ = true;
        open_ending_ = in_chunk_ && row.last && !ending_here_;
        ending_here_ = ending_here_ || !row.last;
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
    bool resolved() const noexcept { return resolved_; }
    void write_whole_chunks() noexcept { whole_chunks_ = true; }
    CsvRow::Ending ending() const noexcept { return ending_; }
    bool open_ending() const noexcept { return open_ending_; }

    // What a chunk's table read, after the rows before it: its counts, and the ending its rows
    // leave for a last row.
    void add(const Table &chunk)
    {
        rows_ += chunk.rows_;
        for (std::size_t k = 0; k < columns_.size(); ++k) {
            columns_[k].missing += chunk.columns_[k].missing;
            columns_[k].refused += chunk.columns_[k].refused;
            columns_[k].cut += chunk.columns_[k].cut;
        }
        if (chunk.ending_here_)
            ending_ = chunk.ending_;
    }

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
        if (!open_ending_)
            write_ending(out_, ending_);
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
    bool in_chunk_ = false;
    bool whole_chunks_ = false;  // the input comes in chunks read before any signal: all written
    bool ending_here_ = false;  // a row with a line break was read by this table
    bool open_ending_ = false;  // the last row's ending is the chunk before's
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

// How a read of the table ended.
struct TableRead {
    int read_error = 0;
    bool parsed = true;
    CsvError error;  // with its row counted from the start of the input
};

// The table fed to one parser as it is read; done: the bytes of the input read before.
TableRead read_in_one(int fd, Table &table, CsvParser &parser, ProgressBar *progress, std::uint64_t done = 0)
{
    TableRead read;
    std::vector<char> buffer(kChunk);
    // A signal ends the read between rows; the row the parser holds unfinished is dropped.
    while (stop_signal() == 0) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            read.read_error = errno;
            break;
        }
        if (n == 0) {
            read.parsed = parser.finish();
            break;
        }
        done += static_cast<std::uint64_t>(n);
        if (!parser.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
            read.parsed = false;
            break;
        }
        if (progress)
            progress->update(done, table.rows());
    }
    read.error = parser.error();
    return read;
}

// One chunk of rows parsed on a worker thread by a table and parser of its own.
struct TableChunk {
    TableChunkInput input;
    std::string output;
    std::unique_ptr<Output> out;
    std::unique_ptr<Table> table;
    CsvError error;
    std::uint64_t parsed_rows = 0;  // rows the parser handed on, the header among them
};

void parse_chunk(TableChunk &chunk, const Table &resolved, const CsvCommandLine &csv)
{
    chunk.output.clear();
    chunk.out = std::make_unique<Output>(&chunk.output);
    chunk.table = std::make_unique<Table>(resolved, *chunk.out);
    CsvParser parser(csv.delimiter, csv.quote, *chunk.table);
    parser.no_byte_order_mark();  // a chunk begins inside the input
    // Every chunk ends at a row boundary but the last: the end of a parse there ends no row.
    if (parser.feed(chunk.input.bytes))
        parser.finish();
    chunk.out->flush();
    chunk.error = parser.error();
    chunk.parsed_rows = parser.rows();
}

// The rest of the table from a chunk cut inside a row, parsed in one piece on this thread
// after the rows before it: rows_before the parser rows already handed on.
TableRead read_rest_in_one(const CsvCommandLine &csv, int fd, const TableChunkInput &cut, Table &table,
                           std::uint64_t rows_before, Output &out, ProgressBar *progress)
{
    Table rest(table, out);
    CsvParser parser(csv.delimiter, csv.quote, rest);
    parser.no_byte_order_mark();
    TableRead read;
    if (parser.feed(cut.bytes))
        read = read_in_one(fd, rest, parser, progress, cut.end_offset);
    else
        read = {0, false, parser.error()};
    if (rest.open_ending())
        write_ending(out, table.ending());
    table.add(rest);
    read.error.row += rows_before;
    return read;
}

// The table in chunks of whole rows: the chunks up to the first row (the header, which places
// the columns) fed to parser and written by table, the rest parsed on `jobs` threads, at most
// 2 × jobs chunks in memory at once, and written in order.
TableRead read_in_chunks(const CsvCommandLine &csv, int fd, std::size_t jobs, Table &table, CsvParser &parser,
                         Output &out, ProgressBar *progress)
{
    TableRead read;
    TableChunker chunker(fd, csv.quote, chunk_bytes());
    chunker.stop_when(stop_signal_number);
    TableChunkInput first;
    bool more = true;
    table.write_whole_chunks();
    while (!table.resolved() && read.parsed && stop_signal() == 0) {
        if (!chunker.next(first)) {
            more = false;
            if (chunker.error() == 0 && !chunker.stopped())
                read.parsed = parser.finish();
            break;
        }
        read.parsed = parser.feed(first.bytes);
        if (progress)
            progress->update(first.end_offset, table.rows());
        if (first.cut && read.parsed)  // no boundary to go on from: the rest in one piece
            return read_in_one(fd, table, parser, progress, first.end_offset);
    }
    // The row the first chunks ended with is whole: what follows is no "\n" of its "\r".
    if (more && read.parsed && stop_signal() == 0)
        read.parsed = parser.finish();
    read.error = parser.error();
    std::uint64_t rows_before = parser.rows();
    if (more && read.parsed && stop_signal() == 0) {
        // The workers copy their tables from one that stays as it is, while this thread adds
        // up the counts in table.
        std::string unused;
        Output no_output(&unused);
        const Table layout(table, no_output);
        ChunkPool<TableChunk> pool(jobs, 2 * jobs, [&](TableChunk &c) { parse_chunk(c, layout, csv); });
        TableChunkInput *cut = nullptr;
        bool ended = false;  // by a malformed row or the output failing
        auto write_oldest = [&] {
            TableChunk &c = pool.oldest();
            if (!ended) {
                out.write(c.output);
                if (c.table->open_ending())
                    write_ending(out, table.ending());
                table.add(*c.table);
                if (c.error.kind != CsvError::Kind::none) {
                    read.parsed = false;
                    read.error = c.error;
                    read.error.row += rows_before;
                    ended = true;
                }
                rows_before += c.parsed_rows;
                ended = ended || out.error() != 0;
                if (progress)
                    progress->update(c.input.end_offset, table.rows());
            }
            c.table.reset();
            pool.pop();
        };
        pool.pump([&] { return !ended && stop_signal() == 0; },
                  [&](TableChunk &c) {
                      if (!chunker.next(c.input))
                          return false;
                      if (c.input.cut) {  // no row boundary in reach: the rest is one parse
                          cut = &c.input;
                          return false;
                      }
                      return true;
                  },
                  write_oldest);
        while (!pool.empty())
            write_oldest();
        if (cut != nullptr && !ended)
            return read_rest_in_one(csv, fd, *cut, table, rows_before, out, progress);
    }
    read.read_error = chunker.error();
    return read;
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
    std::size_t jobs = jobs_for(settings.jobs, settings.input_fd);
    TableRead read = jobs > 1 ? read_in_chunks(csv, settings.input_fd, jobs, table, parser, out, progress.get())
                              : read_in_one(settings.input_fd, table, parser, progress.get());
    if (progress)
        progress->finish();

    if (!table.usage_error().empty()) {
        complain(table.usage_error());
        return kUsage;
    }
    bool flushed = out.flush();
    int status = kDone;
    if (read.read_error != 0) {
        complain("cannot read " + settings.input_name + ": " + std::strerror(read.read_error));
        status = kInputOutput;
    } else if (!read.parsed && read.error.kind != CsvError::Kind::stopped) {
        complain(settings.input_name + ": " + read.error.message());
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
