// The options of monread's table mode, in the spelling CSV tools share: -d, -t, -q, -H, -c.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace monread {

// One -c entry: a column by header name or by 1-based number, with its own input format or none.
// "ANY" (in any case) reads the column's fields in any currency: a value and a currency column.
struct ColumnChoice {
    std::string column;
    std::optional<std::string> informat;
    bool reads_any() const noexcept;
};

struct CsvCommandLine {
    bool enabled = false;  // --csv or --tsv
    char delimiter = ',';
    bool delimiter_given = false;
    char quote = '"';
    bool header = true;    // -H: the first row is data
    bool replace = false;  // --replace: the value in place of the amount
    std::vector<ColumnChoice> columns;
};

// Takes the table-mode option at argv[i] (and its value), advancing i past what it used; false
// when argv[i] is no such option. Throws UsageError for a bad value.
bool parse_csv_option(int argc, char **argv, int &i, CsvCommandLine &csv);

// Settles the table mode once the command line is read: the positional arguments (informat,
// then fields) become the default input format and the file. Throws UsageError.
struct CommandLine;
void finish_csv_command_line(CommandLine &line);

}  // namespace monread
