// monread: read monetary amounts with an input format, one number per field.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "any_value_text.h"
#include "command_line.h"
#include "complain.h"
#include "csv_mode.h"
#include "cut_limit.h"
#include "exit_status.h"
#include "explain_report.h"
#include "help_text.h"
#include "jobs.h"
#include "line_reader.h"
#include "number_text.h"
#include "monrd/monrd.h"
#include "output.h"
#include "parallel_lines.h"
#include "service/any_reading.h"
#include "service/locale_rule.h"
#include "service/read_settings.h"
#include "stop_signal.h"

#ifndef MONREAD_VERSION
#error "MONREAD_VERSION: the project's version must be compiled in"
#endif

namespace monread {
namespace {

// The end of a run that only writes: a failed write is said, as for reads.
int finish_output(Output &out)
{
    if (out.flush())
        return kDone;
    complain(std::string("cannot write the output: ") + std::strerror(out.error()));
    return kInputOutput;
}

ProgressChoice progress_choice(const CommandLine &line)
{
    return line.progress ? ProgressChoice::forced
           : line.no_progress ? ProgressChoice::off
                              : ProgressChoice::automatic;
}

void list_formats(const monrd::Runtime &runtime, Output &out)
{
    out.write("INFORMAT  WIDTH  DECIMALS  MODULE\n");
    for (const monrd::FormatInfo &f : runtime.formats()) {
        char line[128];
        int n = std::snprintf(line, sizeof line, "%-8s  %5d  %8d  %s\n", f.name.c_str(),
                              f.default_width, f.default_decimals, f.module.c_str());
        out.write(std::string_view(line, n > 0 ? static_cast<std::size_t>(n) : 0));
    }
}

// Reads every field and prints its line; the fields come from a source that calls back.
class Reader {
public:
    Reader(const monrd::Runtime &runtime, const monrd::InputFormat &format,
           const monrd::Locale &locale, const std::string &encoding, bool explain,
           const monrd::ReadOptions &options, ValueStyle style, Output &out)
        : runtime_(runtime), format_(format), locale_(locale), encoding_(encoding),
          explain_(explain), options_(options), style_(style), out_(out)
    {
    }

    // field holds at least the bytes a read looks at; size is the field's whole length.
    void field(std::string_view field, std::size_t size)
    {
        ++fields_;
        cut_ += size > read_limit_;
        if (explain_) {
            explain_field(field, size);
            return;
        }
        write_reading(runtime_.read(format_, field, locale_, options_));
    }

    // Fields whole in memory, each as long as its view, read with one set-up for them all.
    void read_batch(std::span<const std::string_view> batch)
    {
        if (explain_) {
            for (std::string_view f : batch)
                field(f, f.size());
            return;
        }
        std::array<monrd::Reading, kBatch> readings;
        for (std::size_t done = 0; done < batch.size(); done += kBatch) {
            std::span<const std::string_view> part = batch.subspan(done, std::min(kBatch, batch.size() - done));
            std::span<monrd::Reading> got(readings.data(), part.size());
            runtime_.read(format_, part, locale_, got, options_);
            for (std::size_t i = 0; i < part.size(); ++i) {
                cut_ += part[i].size() > read_limit_;
                write_reading(got[i]);
            }
            fields_ += part.size();
        }
    }

    static constexpr std::size_t kBatch = 256;  // fields read in one call

    std::size_t fields() const noexcept { return fields_; }
    std::size_t cut() const noexcept { return cut_; }
    std::size_t refused() const noexcept { return refused_; }

private:
    void explain_field(std::string_view field, std::size_t size)
    {
        if (fields_ > 1)
            out_.put('\n');
        monrd::Explanation e = runtime_.explain(format_, field, locale_, options_);
        e.field_size = size;
        refused_ += e.reading.missing == monrd::Missing::refused;
        out_.write(explain_report({fields_, format_, locale_, encoding_}, e));
    }

    // The value and its newline go straight into the output buffer while it has the room.
    // Inline in the batch loop, where a call per line shows.
    [[gnu::always_inline]] void write_reading(const monrd::Reading &read)
    {
        const monrd::Reading r = style_ == ValueStyle::fixed ? written_reading(format_, read, style_) : read;
        if (!r.has_value()) {
            refused_ += r.missing == monrd::Missing::refused;
            out_.write(".\n");
            return;
        }
        char number[kNumberRoom];
        char *start = out_.room(kNumberRoom);
        char *end = write_value(format_, r, style_, start != nullptr ? start : number);
        *end++ = '\n';
        if (start != nullptr)
            out_.commit(end);
        else
            out_.write(std::string_view(number, static_cast<std::size_t>(end - number)));
    }

    const monrd::Runtime &runtime_;
    const monrd::InputFormat &format_;
    const monrd::Locale &locale_;
    const std::string &encoding_;
    bool explain_;
    monrd::ReadOptions options_;
    ValueStyle style_;
    Output &out_;
    // The most bytes of a field a read looks at: a longer field is cut.
    std::size_t read_limit_ = cut_limit(format_, options_);
    std::size_t fields_ = 0;
    std::size_t cut_ = 0;
    std::size_t refused_ = 0;
};

// Reads every field in any currency and prints its value and currency with a tab between, or
// with --explain the forms found and how the currency was chosen.
class AnyReader {
public:
    AnyReader(const monrd::Runtime &runtime, const monrd::Locale *locale, const monrd::AnyOptions &options,
              bool explain, ValueStyle style, Output &out)
        : runtime_(runtime), locale_(locale), options_(options), explain_(explain), text_(runtime, style), out_(out)
    {
    }

    void field(std::string_view field, std::size_t)
    {
        ++fields_;
        monrd::CurrencyReading r = runtime_.read_any(field, locale_, options_);
        if (explain_) {
            if (fields_ > 1)
                out_.put('\n');
            refused_ += r.reading.missing == monrd::Missing::refused;
            out_.write(explain_steps_report(fields_, monrd::service::any_explanation_steps(field, r, locale_, options_)));
            return;
        }
        char number[kNumberRoom];
        char *end = text_.write(r, number);
        if (end == nullptr) {
            // A value --output fixed cannot write exactly is refused, as without --any.
            refused_ += r.reading.missing == monrd::Missing::refused || r.reading.has_value();
            out_.write(".\t\n");
            return;
        }
        out_.write(std::string_view(number, static_cast<std::size_t>(end - number)));
        out_.put('\t');
        out_.write(r.currency);
        out_.put('\n');
    }

    void read_batch(std::span<const std::string_view> batch)
    {
        for (std::string_view f : batch)
            field(f, f.size());
    }

    static constexpr std::size_t kBatch = 256;

    std::size_t fields() const noexcept { return fields_; }
    std::size_t cut() const noexcept { return 0; }  // a guarded read refuses a field too long, never cuts it
    std::size_t refused() const noexcept { return refused_; }

private:
    const monrd::Runtime &runtime_;
    const monrd::Locale *locale_;
    monrd::AnyOptions options_;
    bool explain_;
    AnyValueText text_;
    Output &out_;
    std::size_t fields_ = 0;
    std::size_t refused_ = 0;
};

// How far a regular file has been read: the descriptor's offset (the reader's buffer ahead of
// the lines done is small against a file worth a progress bar).
std::uint64_t input_offset(int fd)
{
    off_t offset = ::lseek(fd, 0, SEEK_CUR);
    return offset > 0 ? static_cast<std::uint64_t>(offset) : 0;
}

constexpr std::size_t kLinesPerProgress = 8192;  // the clock is asked this seldom

std::unique_ptr<ProgressBar> line_progress(int fd, ProgressChoice choice)
{
    struct stat st {};
    bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!progress_wanted(choice, ::isatty(STDERR_FILENO) == 1, regular))
        return nullptr;
    return std::make_unique<ProgressBar>(STDERR_FILENO, regular ? st.st_size : 0, steady_seconds);
}

// Reads the fields of the command line, else the lines of fd, into the reader; the exit status.
// With jobs above 1 the lines are read in chunks on that many threads, each with a reader of
// its own from make_reader; the counts come back in counts.
template <class ReaderType, class MakeReader>
int read_fields(ReaderType &reader, const CommandLine &line, int fd, const std::string &input_name, Output &out,
                std::size_t jobs, MakeReader make_reader, LineCounts &counts)
{
    int status = kDone;
    if (!line.fields.empty()) {
        for (std::string_view field : line.fields) {
            if (stop_signal() != 0)
                break;
            reader.field(field, field.size());
        }
    } else if (jobs > 1) {
        std::unique_ptr<ProgressBar> progress = line_progress(fd, progress_choice(line));
        counts = read_lines_in_chunks(fd, jobs, chunk_bytes(), make_reader, out, progress.get());
        progress.reset();  // erased before the closing messages
        if (counts.read_error != 0) {
            out.flush();
            complain("cannot read " + input_name + ": " + std::strerror(counts.read_error));
            status = kInputOutput;
        }
        return status;
    } else {
        LineReader lines(fd);
        lines.stop_when(stop_signal_number);
        std::string_view text;
        std::size_t size = 0;
        std::array<std::string_view, ReaderType::kBatch> batch;
        std::unique_ptr<ProgressBar> progress = line_progress(fd, progress_choice(line));
        // Once the output cannot be written there is no point reading on; a signal ends the run
        // between batches of whole lines.
        while (out.error() == 0 && stop_signal() == 0) {
            // The lines already read, in batches that stop where the progress is shown.
            std::size_t to_progress = kLinesPerProgress - reader.fields() % kLinesPerProgress;
            std::size_t n = lines.buffered(std::span(batch).first(std::min(batch.size(), to_progress)));
            if (n > 0)
                reader.read_batch(std::span(batch).first(n));
            else if (lines.next(text, size))
                reader.field(text, size);
            else
                break;
            if (progress && reader.fields() % kLinesPerProgress == 0)
                progress->update(input_offset(fd), reader.fields());
        }
        progress.reset();  // erased before the closing messages
        if (lines.error() != 0) {
            out.flush();
            complain("cannot read " + input_name + ": " + std::strerror(lines.error()));
            status = kInputOutput;
        }
    }
    counts = {reader.fields(), reader.cut(), reader.refused(), 0};
    return status;
}

int run(int argc, char **argv)
{
    CommandLine line;
    try {
        line = parse_command_line(argc, argv);
    } catch (const UsageError &e) {
        complain(e.what());
        return kUsage;
    }

    Output out(STDOUT_FILENO);
    if (line.help) {
        out.write(kHelpText);
        return finish_output(out);
    }
    if (line.version) {
        out.write("monread " MONREAD_VERSION "\n");
        return finish_output(out);
    }
    if (line.list && (line.informat || !line.fields.empty() || line.input || line.explain)) {
        complain("--list takes no input format, fields, --input or --explain");
        return kUsage;
    }
    if (!line.list && !line.informat && !line.csv.enabled && !line.any) {
        complain("no input format given (monread --help shows the usage; monread --list the input "
                 "formats)");
        return kUsage;
    }
    if (line.input && !line.fields.empty()) {
        complain("fields on the command line and --input exclude each other");
        return kUsage;
    }

    // Everything that can be a usage error is settled before anything is written.
    monrd::Options options;
    if (line.modules)
        options.module_path = *line.modules;
    std::unique_ptr<monrd::Runtime> runtime;
    try {
        runtime = std::make_unique<monrd::Runtime>(options);
    } catch (const monrd::Error &e) {
        complain(e.what());
        return kUsage;
    }
    if (line.list) {
        list_formats(*runtime, out);
        return finish_output(out);
    }

    std::optional<monrd::InputFormat> format;
    std::optional<monrd::Locale> locale;
    std::optional<monrd::Locale> any_locale;
    monrd::AnyOptions any_options;
    std::string encoding;
    try {
        if (line.informat)
            format = runtime->input_format(*line.informat);
        // The conventions the reads follow (none for an automatic read), and the fields'
        // encoding: the named locale's codeset unless --encoding says otherwise. Reads of any
        // currency follow the locale named, else none, never the environment's.
        std::string named = line.locale ? *line.locale : "";
        locale = runtime->locale(line.any && named.empty() ? std::string(monrd::service::kNoLocale)
                                                           : monrd::service::locale_for_read(named, line.read_options.mode));
        if (line.reads_any()) {
            any_options = monrd::service::parse_any_options(
                *runtime, monrd::service::read_settings_text(line.read_options), line.default_currency.value_or(""));
            std::string any_name = monrd::service::locale_for_any(named, line.read_options.mode);
            if (!any_name.empty())
                any_locale = runtime->locale(any_name);
        }
        encoding = line.encoding ? *line.encoding
                                 : runtime->locale(monrd::service::locale_for_read(named, monrd::Mode::lenient)).codeset();
        runtime->set_encoding(encoding);
    } catch (const monrd::UnknownInputFormat &e) {
        complain(std::string(e.what()) +
                 (e.suggestions().empty() ? "; monread --list shows the input formats" : ""));
        return kUsage;
    } catch (const monrd::Error &e) {
        complain(e.what());
        return kUsage;
    }

    // From here a signal ends the run after the row in hand, with the usual closing messages.
    catch_stop_signals();
    int fd = STDIN_FILENO;
    std::string input_name = "standard input";
    if (line.input && *line.input != "-") {
        input_name = *line.input;
        fd = ::open(input_name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            complain("cannot open " + input_name + ": " + std::strerror(errno));
            return kInputOutput;
        }
    }

    monrd::ReadOptions read_opts = line.read_options;
    ValueStyle style = line.output == "fixed" ? ValueStyle::fixed : ValueStyle::shortest;
    if (line.csv.enabled) {
        CsvRunSettings settings{*runtime, *locale, format, read_opts, any_locale ? &*any_locale : nullptr,
                                any_options, style, fd, input_name, progress_choice(line), line.jobs};
        int status = run_csv(line.csv, settings, out);
        if (fd != STDIN_FILENO)
            ::close(fd);
        return status;
    }

    int status = kDone;
    // An explanation numbers its fields and is read by one thread.
    std::size_t jobs = line.explain ? 1 : jobs_for(line.jobs, fd);
    LineCounts counts;
    if (line.any) {
        auto make = [&](Output &o) {
            return AnyReader(*runtime, any_locale ? &*any_locale : nullptr, any_options, line.explain, style, o);
        };
        AnyReader reader = make(out);
        status = read_fields(reader, line, fd, input_name, out, jobs, make, counts);
    } else {
        auto make = [&](Output &o) {
            return Reader(*runtime, *format, *locale, encoding, line.explain, read_opts, style, o);
        };
        Reader reader = make(out);
        status = read_fields(reader, line, fd, input_name, out, jobs, make, counts);
    }
    std::size_t fields = counts.fields, cut = counts.cut, refused = counts.refused;
    if (fd != STDIN_FILENO)
        ::close(fd);

    if (!out.flush()) {
        complain(std::string("cannot write the output: ") + std::strerror(out.error()));
        return kInputOutput;
    }
    if (stop_signal() != 0) {
        complain(std::string("stopped by ") + stop_signal_name(stop_signal()) + " after " +
                 std::to_string(fields) + (fields == 1 ? " field" : " fields"));
        status = stopped_status(stop_signal());
    }
    if (cut > 0) {
        // The most any field is read to: its width, or the maximum width without one.
        std::size_t bytes = format->bytes_read(std::numeric_limits<std::size_t>::max());
        complain("fields cut to the " + std::to_string(bytes) + " bytes " + format->name() +
                 " reads: " + std::to_string(cut) + " of " + std::to_string(fields));
    }
    if (refused > 0)
        complain(std::string(line.any ? "fields refused as not plainly an amount of one currency: "
                                      : "fields refused as not plainly an amount: ") +
                 std::to_string(refused) + " of " + std::to_string(fields));
    return status;
}

}  // namespace
}  // namespace monread

int main(int argc, char **argv)
{
    try {
        return monread::run(argc, argv);
    } catch (const std::exception &e) {  // out of memory, in practice
        monread::complain(e.what());
        return monread::kInputOutput;
    }
}
