/*
 * Collects the table options and settles what the plain arguments mean once they are all known.
 * parse_command_line offers parse_csv_option each argument its own options did not match, and
 * calls finish_csv_command_line last, because the checks there depend on combinations and not on
 * the order given. That last step also sorts the plain arguments into input format and file. What
 * cannot be run leaves as a UsageError.
 */
#include "csv_command_line.h"

#include "command_line.h"

namespace monread {
namespace {

// The value of a short option: "-d;" or "-d ;".
std::string_view short_value(int argc, char **argv, int &i, std::string_view name)
{
    std::string_view arg = argv[i];
    if (arg.size() > name.size())
        return arg.substr(name.size());
    if (i + 1 >= argc)
        throw UsageError("option " + std::string(name) + " needs a value");
    // Moves the caller's index onto the value, so that its loop goes on with the argument after
    // it.
    return argv[++i];
}

char one_byte(std::string_view value, std::string_view name)
{
    // Counts bytes, not characters: a delimiter that takes two bytes in UTF-8 is refused.
    if (value.size() != 1 || value[0] == '\n' || value[0] == '\r' || value[0] == '\0')
        throw UsageError("option " + std::string(name) +
                         " takes one character (not a line break), such as ';'");
    return value[0];
}

// "amount", "3", "amount=NLMNLEUR,fee=NLMNIUSD"
void add_columns(std::string_view list, CsvCommandLine &csv)
{
    // With <= an empty list or a trailing comma still yields an entry: "a," gives "a", then "" at
    // start 2, which is refused below. After the last entry start is size + 1, which ends the
    // loop.
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string_view::npos)
            comma = list.size();
        std::string_view entry = list.substr(start, comma - start);
        start = comma + 1;
        ColumnChoice choice;
        // The last "=" splits, so a column name may hold one itself: "a=b=NLMNLEUR" is column
        // "a=b".
        std::size_t eq = entry.rfind('=');
        if (eq != std::string_view::npos) {
            if (eq + 1 == entry.size())
                throw UsageError("option -c: no input format after \"=\"");
            choice.informat = std::string(entry.substr(eq + 1));
            entry = entry.substr(0, eq);
        }
        if (entry.empty())
            throw UsageError("option -c: an empty column name (columns are names or numbers, "
                             "separated by \",\")");
        choice.column = std::string(entry);
        csv.columns.push_back(std::move(choice));
    }
}

}  // namespace

bool ColumnChoice::reads_any() const noexcept
{
    if (!informat || informat->size() != 3)
        return false;
    // Setting bit 0x20 folds ASCII capitals to small letters, so "ANY", "Any" and "any" all match.
    for (std::size_t k = 0; k < 3; ++k)
        if (((*informat)[k] | 0x20) != "any"[k])
            return false;
    return true;
}

bool parse_csv_option(int argc, char **argv, int &i, CsvCommandLine &csv)
{
    std::string_view arg = argv[i];
    if (arg == "--csv") {
        csv.enabled = true;
    } else if (arg == "--tsv" || arg == "-t") {
        // -t only chooses the tab; --tsv also turns table reading on.
        csv.enabled = csv.enabled || arg == "--tsv";
        csv.delimiter = '\t';
        csv.delimiter_given = true;
    } else if (arg == "-H") {
        csv.header = false;
    } else if (arg == "--replace") {
        csv.replace = true;
    } else if (arg.substr(0, 2) == "-d") {
        // The last delimiter given wins: "--tsv -d;" reads with ";".
        csv.delimiter = one_byte(short_value(argc, argv, i, "-d"), "-d");
        csv.delimiter_given = true;
    } else if (arg.substr(0, 2) == "-q") {
        csv.quote = one_byte(short_value(argc, argv, i, "-q"), "-q");
    } else if (arg.substr(0, 2) == "-c") {
        add_columns(short_value(argc, argv, i, "-c"), csv);
    } else {
        return false;
    }
    return true;
}

void finish_csv_command_line(CommandLine &line)
{
    CsvCommandLine &csv = line.csv;
    if (!csv.enabled) {
        // Tested before the general refusal below, which would also catch these columns but could
        // not point to --any.
        for (const ColumnChoice &c : csv.columns)
            if (c.reads_any())
                throw UsageError("-c NAME=ANY belongs to --csv or --tsv (monread --any reads fields)");
        if (csv.delimiter_given || csv.quote != '"' || !csv.header || csv.replace || !csv.columns.empty())
            throw UsageError("-c, -d, -t, -q, -H and --replace belong to --csv or --tsv");
        return;
    }
    if (csv.columns.empty())
        throw UsageError("--csv needs the amount columns: -c NAME or -c NUMBER");
    if (csv.delimiter == csv.quote)
        throw UsageError("the delimiter and the quote must differ");
    if (line.explain || line.list)
        throw UsageError("--csv and --tsv do not go with --explain or --list");

    // --any: the columns without an input format of their own are read in any currency.
    if (line.any)
        for (ColumnChoice &c : csv.columns)
            if (!c.informat)
                c.informat = "ANY";

    // INFORMAT may be left out when every column names its own: then one argument is the file.
    std::vector<std::string> positional;
    // The parser took the first plain argument for the input format without knowing whether the
    // columns need one, so both places are pooled in their order and dealt out again.
    if (line.informat)
        positional.push_back(*line.informat);
    for (std::string_view field : line.fields)
        positional.emplace_back(field);
    line.informat.reset();
    line.fields.clear();
    bool every_column_has_one = true;
    for (const ColumnChoice &c : csv.columns)
        every_column_has_one = every_column_has_one && c.informat.has_value();
    std::size_t next = 0;
    // Must precede the next test, which would take the first of two arguments as an input format.
    if (line.any && positional.size() == 2)
        throw UsageError("--any names no input format: monread --csv --any [options] [FILE]");
    // With "-c a=NLMNLEUR" a lone "x.csv" skips this and becomes the file; with "-c a" a lone
    // argument is the format. Of two, the first is the format in either case.
    if (!every_column_has_one || positional.size() == 2) {
        if (positional.empty())
            throw UsageError("no input format given for the columns without one (-c NAME=INFORMAT, "
                             "or INFORMAT after the options)");
        line.informat = positional[next++];
    }
    if (next < positional.size()) {
        if (line.input)
            throw UsageError("a file after the input format and --input exclude each other");
        line.input = positional[next++];
    }
    // Whatever is left over is one argument too many, such as the second of three when every
    // column names its format.
    if (next < positional.size())
        throw UsageError("--csv reads one file: monread --csv [options] [INFORMAT] [FILE]");
}

}  // namespace monread
