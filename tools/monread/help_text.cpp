/*
 * Holds the command's whole usage text as one constant, with no code to build or print it. Nothing
 * is filled in at run time, so the figures in the prose are copies of values kept elsewhere and
 * must be changed together with them: 1 MiB and 16 MiB are CsvParser's kMaxFieldBytes and
 * kMaxRowBytes, 2 MB is kParallelFromBytes in jobs.h (2 << 20, and a file of just that size
 * counts), and exit statuses 0, 1 and 2 are those of ExitStatus. The include matters too: a const
 * at namespace scope is private to its source file unless an extern declaration comes first.
 */
#include "help_text.h"

namespace monread {

// A raw literal, so quotes and backslashes stand as typed: the printf example shows \r\n\r\n as
// characters, which the shell's printf turns into two lines, "12,50 €" and an empty one once each
// "\r" is dropped, hence 12.5 and ".". The text opens right after the parenthesis to avoid a blank
// first line, and its last line break is part of it. A closing parenthesis directly followed by a
// double quote would end the literal early; the reverse order, as in (default "), is harmless. The
// view's length is counted up to the first NUL, and its bytes live as long as the program.
const std::string_view kHelpText = R"(Usage: monread [OPTION]... INFORMAT [FIELD]...
       monread --csv|--tsv -c COLUMNS [OPTION]... [INFORMAT] [FILE]
       monread --any [--default-currency CUR] [OPTION]... [FIELD]...
       monread [OPTION]... --list
Read monetary amounts with an input format and print one number per field.

Each FIELD is read, or else each line of standard input (or of --input FILE). One line
is printed per field: the value in the shortest form that reads back to the same number,
or "." when the field holds no number. A trailing carriage return of a line is dropped
and an empty line is an empty field. Options come before INFORMAT: every argument after
it is a field, so negative amounts need no care.

Reads are guarded by default (--lenient): each field is prepared in the locale's
conventions and refused, printing ".", unless it is plainly an amount in them, so text
written in other conventions never reads as a wrong number. --strict reads exactly what
the host would read, wrong numbers included when the text was written in other
conventions.

INFORMAT is NAME, NAMEw. or NAMEw.d, in any case: NLMNLEUR, NLMNLEUR12., nlmnleur12.2.
NLMNL... formats read amounts with the currency's local symbol (1.234,56 €), NLMNI...
formats amounts with its three-letter code (EUR 1.234,56). Without a width a field is
read whole: a strict read takes up to 32 bytes, a guarded one refuses a field too long
to be an amount; with a width w, a strict read takes its first w bytes and a guarded
one refuses a longer field. Decimals d (0 to 31) do not scale a value: a field without
a decimal point reads as a whole number (NLMNLEUR12.2 reads 1234 as 1234).

Options:
  --locale NAME    monetary conventions of locale NAME (default: the first of LC_ALL,
                   LC_MONETARY and LANG that is set, else C)
  --encoding NAME  encoding of the fields (default: the locale's codeset)
  --input FILE     read the lines of FILE ("-": standard input)
  --modules DIR    load the modules from DIR (default: MONRD_MODULE_PATH, else the
                   package's module directory)
  --list           list the input formats with their default width and decimals
  --explain        show, for each field, what the read asked of the locale and of the
                   transcoder, the symbol it stripped, what the numeric reader was
                   given, and the result
  --lenient        the default: prepare each field in the locale's conventions (Unicode
                   spaces, dashes and digits, other written forms of the symbol), then
                   guard it
  --strict         the host's read of the text as it stands, unguarded: exactly what
                   the host would read, wrong numbers included when the text was
                   written in other conventions
  --auto           work the decimal point and grouping out from each field; no locale
                   (--strict, --lenient and --auto exclude each other)
  --bank-markers   a leading or trailing CR (credit) or DR/DB (debit) is the sign
                   (a preparation: not with --strict)
  --output FORM    "fixed": each value at its currency's minor units (1234.50), exact
                   from the field's digits, else refused;
                   "shortest" (the default): the fewest digits that read back
                   A prepared field the guard cannot be sure of prints "."; the refused
                   fields are counted on standard error.
  --any            fields of any currency, no INFORMAT: each line is the value and
                   the currency with a tab between (1234.56<TAB>EUR), the currency
                   the one the field's forms name (symbols, words, codes); a form
                   several currencies write ($, kr, ¥) is decided by
                   --default-currency, else by the --locale's currency, else the
                   field is refused (".<TAB>"). No --locale: the conventions are
                   worked out from each field (the environment's are not taken).
                   A field that starts with "-" goes after "--".
  --default-currency CUR
                   with --any: the currency of a field that writes none, and of a
                   shared form that could be it (before the locale)
  --progress       show a progress bar on standard error (by default only when it is a
                   terminal and the input a regular file); --no-progress: never
  -j N, --jobs N   read the lines or table rows of the input on N threads, in chunks;
                   the output, the counts and the messages are those of -j 1 (default:
                   every core for a regular file of 2 MB or more, else 1; on a pipe only
                   with -j, as the output then comes a chunk at a time). Not for
                   --explain or fields on the command line.
  --help           show this help and exit
  --version        show the version and exit

Tables (--csv, or --tsv for tabs): every row of FILE (or standard input) is written
back with a column COLUMN_value after each amount column, holding its value or an
empty field when it has none; the other columns stay as they are.
  -c COLUMNS       amount columns by header name or number, each with its own input
                   format if need be: -c amount, -c 3, -c amount=NLMNLEUR,fee=NLMNIUSD
  -d CHAR, -t      the delimiter (default ","), or a tab; -q CHAR the quote (default ")
  -H               the first row is data: columns by number, a header of numbers
  --replace        the value in place of the amount instead of beside it
  -c NAME=ANY      (or --any) the column in any currency: NAME_value and
                   NAME_currency after it (with --replace the value in its place
                   and NAME_currency after it)
A field may hold up to 1 MiB and a row 16 MiB (its fields' bytes and one a field); a
longer one stops the run with exit 1, naming its row and column.

Examples:
  monread --locale de_DE.UTF-8 NLMNLEUR '1.234,56 €'            prints 1234.56
  monread --locale en_US.UTF-8 NLMNIUSD 'USD 1,234.56-' '(USD 5)'  prints -1234.56 and -5
  printf '12,50 €\r\n\r\n' | monread --locale de_DE.UTF-8 NLMNLEUR  prints 12.5 and .
  monread --locale de_DE.UTF-8 --explain NLMNLEUR '1.234,56 EUR'
  monread --locale fr_FR.UTF-8 NLMNLEUR '−1 234,56 €'             prints -1234.56
  monread --locale de_DE.UTF-8 NLMNLEUR '1,234.56 €'              prints .
  monread --locale de_DE.UTF-8 --strict NLMNLEUR '1,234.56 €'     prints 1.23456
  monread --auto --output fixed NLMNLUSD '$1,234.5'              prints 1234.50
  monread --locale de_DE.UTF-8 --csv -d ';' -c amount NLMNLEUR ledger.csv
  monread --any '1.234,56 €' 'CHF 99.–' '$5'                    prints 1234.56 EUR,
                                                  99 CHF and . (the $ of which currency?)
  monread --any --locale en_AU.UTF-8 '$5'                         prints 5 AUD
  monread --csv -c amount=ANY mixed.csv

Exit status: 0 when every field was read (missing values included), 1 when the input
could not be read, a table is malformed or the output could not be written, 2 for a
usage error (unknown option or input format, bad width, a locale or encoding that
cannot be had, a module that cannot be loaded), 248 when a module ran out of memory
("fatal error 1016"), 128 + the signal when SIGINT, SIGTERM or SIGHUP stopped it (the
output then ends on a whole line or row). Fields longer than the width they are read with are counted, and
the count is reported on standard error, as are the fields the guard refused.
)";

}  // namespace monread
