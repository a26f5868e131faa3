/*
 * Times whole runs of monread over generated CSV tables and checks what each run wrote.
 * Registration pairs a locale with a row count; at run time the table for that pair is written to
 * the temporary directory, kept with its expected values, and handed to a child process in each
 * iteration. The child's output is then parsed and compared row by row, so a speed is reported
 * together with the share of amounts that came out right. Without MONRD_MONREAD_PATH nothing is
 * registered.
 */
#include "csv_benchmarks.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "corpus.h"
#include "skip_on_error.h"
#include "summary.h"
#include "tools/monread/csv_parser.h"
#include "tools/monread/csv_writer.h"

namespace monrd::bench {
namespace {

#ifdef MONRD_MONREAD_PATH

constexpr std::size_t kRows = 1000000;
constexpr std::size_t kAmountColumn = 3;  // id, date, text, amount, note

// Owns both files: destroying it deletes them, also when make_table throws half way, since the
// paths are set before anything is written.
struct TableFiles {
    std::filesystem::path input, output;
    std::vector<double> expected;  // per data row
    std::uintmax_t bytes = 0;
    ~TableFiles()
    {
        // The overloads that take an error code report a failure there instead of throwing out of
        // the destructor, and an output that no run has created does no harm.
        std::error_code ignored;
        std::filesystem::remove(input, ignored);
        std::filesystem::remove(output, ignored);
    }
};

struct Line {
    std::string text;
    void write(std::string_view s) { text += s; }
    void put(char c) { text += c; }
};

// A ledger as people keep them: every seventh text holds the delimiter, so it is quoted, and the
// amounts are quoted wherever they hold a comma.
std::unique_ptr<TableFiles> make_table(std::size_t locale_index, std::size_t rows)
{
    const LocaleCorpus &c = corpus(locale_index);
    auto f = std::make_unique<TableFiles>();
    // The process id keeps concurrent benchmark processes apart, and the row count keeps the two
    // de_DE tables apart.
    std::string stem = "monrd_bench_csv_" + std::to_string(getpid()) + "_" + c.short_name + "_" +
                       std::to_string(rows);
    f->input = std::filesystem::temp_directory_path() / (stem + ".csv");
    f->output = std::filesystem::temp_directory_path() / (stem + ".out");
    std::ofstream in(f->input, std::ios::binary);
    in << "id,date,text,amount,note\n";
    monread::CsvQuoting dialect{monread::CsvDialect{}};
    f->expected.reserve(rows);
    Line line;
    for (std::size_t k = 0; k < rows; ++k) {
        const Amount &a = c.amounts[k % c.amounts.size()];
        line.text.clear();
        line.write(std::to_string(k + 1));
        line.write(",2026-01-");
        // Days run from 01 to 28: k = 8 writes "0" and then "9", k = 9 writes "10" without
        // padding.
        line.write(k % 28 < 9 ? "0" : "");
        line.write(std::to_string(k % 28 + 1));
        line.put(',');
        monread::write_csv_field(line, k % 7 == 0 ? "Kaffee, Kuchen" : "Miete", dialect);
        line.put(',');
        monread::write_csv_field(line, a.local, dialect);
        line.write(",ok\n");
        in << line.text;
        f->expected.push_back(a.local_value);
    }
    // A stream's failure state sticks, so this one test also catches a write that failed in an
    // earlier row.
    if (!in.flush())
        throw std::runtime_error("cannot write " + f->input.string());
    in.close();
    f->bytes = std::filesystem::file_size(f->input);
    return f;
}

// The lock is held while a table is made, so two callers cannot both write the same files. Tables
// are held by pointer, so a returned reference stays valid when the vector grows.
const TableFiles &table_files(std::size_t locale_index, std::size_t rows)
{
    static std::mutex mutex;
    static std::vector<std::pair<std::pair<std::size_t, std::size_t>, std::unique_ptr<TableFiles>>> made;
    std::lock_guard lock(mutex);
    for (auto &[key, files] : made)
        if (key == std::pair(locale_index, rows))
            return *files;
    made.emplace_back(std::pair(locale_index, rows), make_table(locale_index, rows));
    return *made.back().second;
}

// Rows of the output whose value column holds the expected value; -1 when rows are lost.
struct Check final : monread::CsvRowSink {
    const std::vector<double> &expected;
    std::size_t rows = 0, correct = 0;
    explicit Check(const std::vector<double> &e) : expected(e) {}
    bool row(const monread::CsvRow &row) override
    {
        // Row 0 is the header, hence expected[rows - 1]. A data row needs six fields, the five of
        // the input and the value, which is looked for right after the amount, at index 4. A row
        // of another shape is still counted, but not as correct.
        if (rows > 0 && rows <= expected.size() && row.fields.size() == 6) {
            std::string_view text = *std::next(row.fields.begin(), kAmountColumn + 1);
            double value = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            // The number must fill the whole field and equal the expected double exactly; "12.30x"
            // stops short of the end and does not count.
            correct += ec == std::errc{} && end == text.data() + text.size() && value == expected[rows - 1];
        }
        ++rows;
        return true;
    }
};

double correct_share(const TableFiles &f)
{
    Check check(f.expected);
    monread::CsvParser parser(',', '"', check);
    std::ifstream out(f.output, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    // The last read comes up short and ends the loop, but its bytes are fed first. An output that
    // cannot be opened skips the loop and fails the row count below.
    while (out) {
        out.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (!parser.feed(std::string_view(buffer.data(), static_cast<std::size_t>(out.gcount()))))
            return -1;
    }
    if (!parser.finish() || check.rows != f.expected.size() + 1)
        return -1;
    return static_cast<double>(check.correct) / static_cast<double>(f.expected.size());
}

void monread_csv(benchmark::State &state, std::size_t locale_index, std::size_t rows)
{
    skip_on_error(state, [&] {
        const LocaleCorpus &c = corpus(locale_index);
        const TableFiles &f = table_files(locale_index, rows);
        double share = 1, wall = 0;
        long rss = 0;
        for (auto _ : state) {
            // Strict, as the line benchmarks: the read path the tables compare.
            ChildRun run = run_pinned({MONRD_MONREAD_PATH, "--locale", c.name, "--strict", "--csv", "-c",
                                       "amount", "NLMNL" + c.currency, f.input.string()},
                                      f.output.string());
            if (run.status != 0) {
                state.SkipWithError(("monread exited with status " + std::to_string(run.status)).c_str());
                return;
            }
            state.SetIterationTime(run.cpu_seconds);  // CPU time, which a busy machine does not inflate
            wall += run.wall_seconds;
            rss = std::max(rss, run.max_rss_kb);
            // Each run's output is checked outside the time set above. The lowest share is kept,
            // so a single -1 survives to the test after the loop.
            share = std::min(share, correct_share(f));
        }
        if (share < 0) {
            state.SkipWithError("monread's table lost or broke rows");
            return;
        }
        double done = static_cast<double>(rows) * static_cast<double>(state.iterations());
        // The library divides a kIsRate counter by the manual time, here the child's summed CPU
        // seconds. The child's wall time is never handed to it, so that rate is divided out here.
        state.counters["rows_per_cpu_s"] = benchmark::Counter(done, benchmark::Counter::kIsRate);
        state.counters["rows_per_wall_s"] = done / wall;
        state.counters["file_MB"] = static_cast<double>(f.bytes) / 1e6;
        state.counters["max_rss_MB"] = static_cast<double>(rss) / 1024;
        state.counters["correct_pct"] = 100 * share;
    });
}

#endif  // MONRD_MONREAD_PATH

}  // namespace

void register_csv_benchmarks()
{
#ifdef MONRD_MONREAD_PATH
    for (std::size_t i = 0; i < corpus_locales().size(); ++i) {
        std::string label = locale_label(corpus_locales()[i].name);
        benchmark::RegisterBenchmark(("monread/csv/" + label).c_str(), monread_csv, i, kRows)
            ->UseManualTime()
            ->Iterations(3);
        if (label == "de_DE")
            benchmark::RegisterBenchmark(("monread/csv_4x/" + label).c_str(), monread_csv, i, 4 * kRows)
                ->UseManualTime()
                ->Iterations(1);
    }
#endif
}

}  // namespace monrd::bench
