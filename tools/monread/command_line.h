// monread's command line: options first, then the input format, then the fields (with --any,
// options first, then the fields).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "csv_command_line.h"
#include "monrd/monrd.h"

namespace monread {

// A command line monread cannot run; its message is the one line monread prints.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    bool help = false;
    bool version = false;
    bool list = false;
    bool explain = false;
    bool any = false;  // --any: fields of any currency, no input format
    // The read settings, one flag per word of the library's table: --strict, --lenient, --auto,
    // --bank-markers. Guarded (lenient) unless asked otherwise.
    monrd::ReadOptions read_options;
    bool progress = false;      // --progress: a progress bar even where none would be shown
    bool no_progress = false;   // --no-progress
    std::optional<std::string> output;  // "shortest" (the default) or "fixed"
    std::optional<std::string> locale;
    std::optional<std::string> encoding;
    std::optional<std::string> input;    // a file, or "-" for standard input
    std::optional<std::string> modules;  // the module directory (or ":"-separated directories)
    std::optional<std::string> default_currency;  // --default-currency, with --any
    std::optional<std::string> jobs_text;  // -j N / --jobs N as given
    std::size_t jobs = 0;  // threads reading a file's lines or rows; 0: as many as gain
    std::optional<std::string> informat;
    std::vector<std::string_view> fields;  // point into argv
    CsvCommandLine csv;

    // Whether anything is read in any currency: --any, or a table column -c NAME=ANY.
    bool reads_any() const noexcept
    {
        for (const ColumnChoice &c : csv.columns)
            if (c.reads_any())
                return true;
        return any;
    }
};

CommandLine parse_command_line(int argc, char **argv);

}  // namespace monread
