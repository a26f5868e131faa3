// The built monread binary, run as a user runs it: in a clean environment (no locale
// variables, no module or locale path), with its standard input, output and error captured.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <monetary.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_block.h"
#include "monread_runner.h"
#include "support/local_symbols.h"

namespace {

namespace fs = std::filesystem;

using Env = std::map<std::string, std::string>;

using monread_test::Result;
using monread_test::Scratch;
using monread_test::slurp;

// stdout_to: where standard output goes instead of a file the result is read from.
Result run(const std::vector<std::string> &args, const std::string &input = "", const Env &env = {},
           const std::string &stdout_to = "")
{
    // Only these four members are set here; the program and the directory keep the runner's
    // defaults, so a test that needs another program calls monread_test::run itself, as the
    // MonreadRunner test does. Empty stdout_to means the output is captured; when it names a file,
    // Result::out comes back empty.
    monread_test::Run how;
    how.args = args;
    how.input = input;
    how.env = env;
    how.stdout_to = stdout_to;
    Result result = monread_test::run(how);
    // -1 is the value a Result starts with, and the runner leaves it only when the program could
    // not be started: an exit status is 0 to 255 and a death by signal is 128 or more. The failure
    // is not fatal, so the caller still gets the result and goes on to its own expectations.
    if (result.status == -1)
        ADD_FAILURE() << result.err;
    return result;
}

// Splits at "\n" as getline does: "1\n2\n" gives two lines and not a third empty one, "1\n\n2"
// gives three, and an empty text gives none. A "\r" stays in its line, so output with CRLF ends
// would not compare equal.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// The macro turns each entry of the list into its quoted first argument and ignores the second.
// The vector keeps the order of the list, which the --list test relies on when it takes front()
// and back().
const std::vector<std::string> kCodes = {
#define CURRENCY(CODE, code) #CODE,
#include "modules/currency/currency_list.def"
#undef CURRENCY
};

// ---------------------------------------------------------------------------------------------
// Fields

TEST(Monread, FieldsGivenAsArguments)
{
    // Since err defaults to "", a case that leaves it out also checks that nothing was said on
    // standard error.
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string err = "";
    };
    // A missing value and a refused one both print ".", but only the refused one is counted. Of
    // "", "n/a", "€" and "3 €" the empty field is missing, the next two are refused and the last
    // reads as 3, hence "2 of 4": the total counts the empty field too.
    const Case cases[] = {
        {{"--locale", "de_DE.UTF-8", "NLMNLEUR", "1.234,56 €"}, "1234.56\n"},
        {{"--locale=de_DE.UTF-8", "nlmnleur", "-1.234,56 €", "0,99 €", "1.000.000,00 €"},
         "-1234.56\n0.99\n1000000\n"},
        {{"--locale", "de_DE.UTF-8", "NLMNIEUR", "EUR 1.234,56", "-12,5 EUR"}, "1234.56\n-12.5\n"},
        {{"--locale", "en_US.UTF-8", "NLMNIUSD", "USD 1,234.56-", "(USD 5)"}, "-1234.56\n-5\n"},
        {{"--locale", "en_US.UTF-8", "NLMNLUSD", "US$1,234.56", "$0.10"}, "1234.56\n0.1\n"},
        {{"--locale", "ja_JP.UTF-8", "NLMNLJPY", "￥1,235", "￥-500"}, "1235\n-500\n"},
        // missing values, an empty field among them, print "."; the guarded default counts what
        // it refused, a strict read only says "."
        {{"--locale", "de_DE.UTF-8", "NLMNLEUR", "", "n/a", "€", "3 €"}, ".\n.\n.\n3\n",
         "monread: fields refused as not plainly an amount: 2 of 4\n"},
        {{"--locale", "de_DE.UTF-8", "--strict", "NLMNLEUR", "", "n/a", "€", "3 €"}, ".\n.\n.\n3\n"},
        // everything after the input format is a field, also what begins with "-"
        {{"--locale", "de_DE.UTF-8", "NLMNLEUR", "-5", "--", "-h"}, "-5\n.\n.\n",
         "monread: fields refused as not plainly an amount: 2 of 3\n"},
        {{"--locale", "de_DE.UTF-8", "--strict", "NLMNLEUR", "-5", "--", "-h"}, "-5\n.\n.\n"},
        // "--" ends the options
        {{"--locale", "de_DE.UTF-8", "--strict", "--", "NLMNLEUR", "--locale"}, ".\n"},
        // the fewest digits that read back; an exponent only beyond any amount
        {{"--locale", "C", "--strict", "NLMNLUSD", "0.1", "1234.56", "1000000", "0.000001", "-0.5",
          "10000000000000000"},
         "0.1\n1234.56\n1000000\n0.000001\n-0.5\n1e+16\n"},
        // the C locale has no monetary decimal point: guarded, only whole amounts read
        {{"--locale", "C", "NLMNLUSD", "0.1", "1234.56", "1000000", "0.000001", "-0.5", "10000000000000000"},
         ".\n.\n1000000\n.\n.\n1e+16\n", "monread: fields refused as not plainly an amount: 4 of 6\n"},
        {{"--locale", "en_US.UTF-8", "NLMNLUSD", "$0.1", "$1,234.56", "-$0.5"}, "0.1\n1234.56\n-0.5\n"},
        // no exponent form is an amount: «1e-2» is not -100, nor 0.01
        {{"--locale", "en_US.UTF-8", "--strict", "NLMNLUSD", "1e-2", "1E3", "$2.5e1"}, ".\n.\n.\n"},
        {{"--locale", "en_US.UTF-8", "NLMNLUSD", "1e-2", "1E3", "$2.5e1"}, ".\n.\n.\n",
         "monread: fields refused as not plainly an amount: 3 of 3\n"},
    };
    for (const Case &c : cases) {
        // No input is passed, so standard input is an empty file; what is printed comes from the
        // fields in the arguments alone.
        Result r = run(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Fields that hold no amount do not change the exit status: a run whose every field is
        // refused still ends with 0, and the count on standard error is the only sign.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(Monread, LinesOfStandardInputAndOfAFile)
{
    // CRLF, empty lines (also a lone "\r"), a last line without "\n": one output line each.
    const std::string input = "1,50 €\r\n\r\n\nabc\n\r\n2 €\n-3,25 €";
    // Seven input lines give seven output lines: "1,50 €" is 1.5, then come the lone "\r", the
    // empty line, "abc" and another lone "\r" as four ".", then 2, and -3.25 from the last line,
    // which has no end. A skipped empty line would shift each value after it.
    const std::string expected = "1.5\n.\n.\n.\n.\n2\n-3.25\n";

    Result from_stdin = run({"--locale", "de_DE.UTF-8", "NLMNLEUR"}, input);
    EXPECT_EQ(from_stdin.status, 0) << from_stdin.err;
    EXPECT_EQ(from_stdin.out, expected);

    // A file name of "-" stands for standard input, so this run has to match the one without
    // --input.
    Result dash = run({"--locale", "de_DE.UTF-8", "--input", "-", "NLMNLEUR"}, input);
    EXPECT_EQ(dash.out, expected);

    Scratch scratch;
    std::string file = scratch.write("amounts.txt", input);
    // The "9 €" on standard input is there to be ignored: an extra 9 in the output would mean that
    // it was read beside the file.
    Result from_file = run({"--locale", "de_DE.UTF-8", "--input", file, "NLMNLEUR"}, "9 €\n");
    EXPECT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_EQ(from_file.out, expected);

    // An input ending in "\n" has no empty line after it; an empty input has no lines.
    EXPECT_EQ(run({"--locale", "de_DE.UTF-8", "NLMNLEUR"}, "1 €\n2 €\n").out, "1\n2\n");
    EXPECT_EQ(run({"--locale", "de_DE.UTF-8", "NLMNLEUR"}, "").out, "");
}

TEST(Monread, ManyLinesComeOutInOrder)
{
    // Line i holds the whole part i and the cents i % 100, so a lost, doubled or swapped line
    // shows. For i = 1207 the field is "1207,07 €" and the output 1207.07; for i = 1250 it is
    // "1250,50 €" and 1250.5.
    std::string input, expected;
    for (int i = 0; i < 200000; ++i) {
        input += std::to_string(i) + "," + std::to_string(i % 100 / 10) + std::to_string(i % 10) + " €\n";
        char value[32];
        std::snprintf(value, sizeof value, "%.2f", i + (i % 100) / 100.0);
        // shortest form: no trailing zeros after the point, no point for whole numbers
        std::string v = value;
        // With "%.2f" the text has a point, and the stripping of zeros stops there at the latest,
        // so zeros of the whole part are kept: "1200.00" becomes "1200." and then "1200", and
        // "0.00" becomes "0".
        while (v.back() == '0')
            v.pop_back();
        if (v.back() == '.')
            v.pop_back();
        expected += v + "\n";
    }
    Result r = run({"--locale", "de_DE.UTF-8", "NLMNLEUR"}, input);
    EXPECT_EQ(r.status, 0) << r.err;
    // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both texts of 200000 lines when they
    // differ; the message gives the line counts instead.
    EXPECT_TRUE(r.out == expected) << "output differs from the expected " << lines(expected).size()
                                   << " lines (got " << lines(r.out).size() << ")";
}

TEST(Monread, LinesGiveWhatTheSameFieldsGiveOnTheCommandLine)
{
    // Lines are read many at a time; a field given as an argument alone. Over a file of several
    // read blocks and output buffers, with "\r\n" and "\n" ends and a last line without one,
    // every line must print what its field prints alone, and standard error count the same.
    const std::vector<std::string> kinds = {
        "1.234,56 €", "", "abc", "-3,25 €", "1" + std::string(40, '0'), "7 €", "1,5",
        "256.216,39 €", "-0,00 €", "0,05 €"};
    // Each mode is spliced in between the locale and the input format, since options have to come
    // before the format and whatever follows it is a field.
    const std::vector<std::vector<std::string>> modes = {{}, {"--lenient"}, {"--auto"}, {"--output", "fixed"}};
    for (const std::vector<std::string> &mode : modes) {
        std::vector<std::string> args = {"--locale", "de_DE.UTF-8"};
        args.insert(args.end(), mode.begin(), mode.end());
        args.push_back("NLMNLEUR");
        SCOPED_TRACE(mode.empty() ? "strict" : mode.front());

        // What one kind of field gives when it is the only field of a run. The entries of alone
        // stand at the same index as in kinds, and the expected output of the large run is put
        // together from them.
        struct Alone {
            std::string out;
            bool cut, refused;
        };
        std::vector<Alone> alone;
        for (const std::string &field : kinds) {
            std::vector<std::string> one = args;
            one.push_back(field);
            Result r = run(one);
            // The two flags come from words of the closing messages, "fields cut to" and "fields
            // refused as". If a message is reworded, the flag goes quietly false here and the
            // expected count below is then too low.
            alone.push_back({r.out, r.err.find("cut") != std::string::npos,
                             r.err.find("refused") != std::string::npos});
        }

        constexpr std::size_t kLines = 150000;  // about 1.5 MB
        std::string input, out;
        std::size_t cut = 0, refused = 0;
        for (std::size_t i = 0; i < kLines; ++i) {
            // A step of 7 through 10 kinds visits all of them before repeating, in the order 0, 7,
            // 4, 1, 8, 5, 2, 9, 6, 3, because 7 and 10 share no factor. Fields of different
            // lengths thus follow one another. A change in the number of kinds should keep that
            // property.
            const std::size_t k = i * 7 % kinds.size();
            input += kinds[k];
            // The last line gets no end. Among the others every third ends in "\r\n", and as 3 and
            // 10 share no factor, each kind meets both ends within 30 lines.
            if (i + 1 < kLines)
                input += i % 3 == 0 ? "\r\n" : "\n";
            out += alone[k].out;
            // The flags add as 0 or 1, so these are counts of lines, to be compared with the
            // totals monread reports for the whole input.
            cut += alone[k].cut;
            refused += alone[k].refused;
        }
        // An empty last field without a line end would not be a line at all, and monread would
        // report 149999 lines where kLines is expected. As it stands, 149999 * 7 % 10 is 3, the
        // kind "-3,25 €".
        ASSERT_NE(kinds[(kLines - 1) * 7 % kinds.size()], "") << "the last line must hold something";
        std::string err;
        // A message is due only when its count is above zero, and the one for cut fields comes
        // before the one for refused fields. The totals are all lines, empty ones included.
        if (cut > 0)
            err += "monread: fields cut to the 32 bytes NLMNLEUR reads: " + std::to_string(cut) + " of " +
                   std::to_string(kLines) + "\n";
        if (refused > 0)
            err += "monread: fields refused as not plainly an amount: " + std::to_string(refused) + " of " +
                   std::to_string(kLines) + "\n";

        Result r = run(args, input);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out == out) << "output differs from the " << kLines << " lines expected (got "
                                  << lines(r.out).size() << ")";
        EXPECT_EQ(r.err, err);
    }

    // --explain numbers its reports across lines as across fields.
    std::vector<std::string> explain = {"--locale", "de_DE.UTF-8", "--explain", "NLMNLEUR"};
    // Three lines, as the final "\n" starts no fourth. The "\r" of the first is not part of its
    // field, which is why the same report is expected for the argument "1,50 €" without it.
    Result from_lines = run(explain, "1,50 €\r\n\nabc\n");
    explain.insert(explain.end(), {"1,50 €", "", "abc"});
    Result from_fields = run(explain);
    EXPECT_EQ(from_lines.status, 0);
    // The whole reports are compared, so the field numbers, the quoted bytes and the blank lines
    // between the reports must agree, not just the values.
    EXPECT_EQ(from_lines.out, from_fields.out);
    EXPECT_EQ(from_lines.err, from_fields.err);
}

TEST(Monread, InputFileThatCannotBeReadIsAnErrorWithNoOutput)
{
    Scratch scratch;
    // file() only puts the path together and creates nothing, so this name does not exist in the
    // fresh directory.
    std::string missing = scratch.file("none.txt");
    Result r = run({"--locale", "de_DE.UTF-8", "--input", missing, "NLMNLEUR"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "monread: cannot open " + missing + ": No such file or directory\n");

    // Opening a directory for reading succeeds on Linux and the first read fails, so this takes
    // the "cannot read" path where the absent file above takes "cannot open".
    Result dir = run({"--locale", "de_DE.UTF-8", "--input", scratch.path(), "NLMNLEUR"});
    EXPECT_EQ(dir.status, 1);
    EXPECT_EQ(dir.out, "");
    EXPECT_EQ(dir.err, "monread: cannot read " + scratch.path() + ": Is a directory\n");
}

TEST(Monread, OutputThatCannotBeWrittenIsAnError)
{
    // 100000 lines give 500000 bytes of "1.25\n", while the other input gives two bytes. The small
    // output may well be written only when the program ends, the large one while it still reads; a
    // failed write has to be noticed at either point and be said once.
    std::string input;
    for (int i = 0; i < 100000; ++i)
        input += "1,25 €\n";
    for (const std::string &lines : {std::string("1 €\n"), input}) {
        // /dev/full takes the place of the captured output and fails every write for lack of
        // space. Nothing is read back from it, so the test looks only at the status and the
        // message.
        Result r = run({"--locale", "de_DE.UTF-8", "NLMNLEUR"}, lines, {}, "/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "monread: cannot write the output: No space left on device\n");
    }
}

// ---------------------------------------------------------------------------------------------
// Widths and cut fields

TEST(Monread, CutFieldsAreCountedOnStandardError)
{
    // The args follow "--locale C", which the loop puts in front. A case gives its fields either
    // in args or as lines in input.
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string out;
        std::string err;
    };
    // A 1 and 39 zeros, 40 bytes in all. A strict read with the default width of 32 sees the 1 and
    // 31 zeros, which is 1e+31 and not 1e+39.
    const std::string forty = "1" + std::string(39, '0');
    // Cut and refused are counted apart, and one field can be in both counts. With width 4, a
    // guarded read refuses "12345" because a digit is lost, but takes "1234  " as 1234 because
    // only blanks are; both count as cut. A strict read of 31 blanks and "12" keeps 32 of 33 bytes
    // and so reads 1.
    const Case cases[] = {
        {{"--strict", "NLMNLEUR4.", "1234", "12345", "123456"}, "", "1234\n1234\n1234\n",
         "monread: fields cut to the 4 bytes NLMNLEUR4. reads: 2 of 3\n"},
        // a guarded read never reads a cut field as if it were the field
        {{"NLMNLEUR4.", "1234", "12345", "123456"}, "", "1234\n.\n.\n",
         "monread: fields cut to the 4 bytes NLMNLEUR4. reads: 2 of 3\n"
         "monread: fields refused as not plainly an amount: 2 of 3\n"},
        {{"--strict", "NLMNLEUR", forty, "12"}, "", "1e+31\n12\n",
         "monread: fields cut to the 32 bytes NLMNLEUR reads: 1 of 2\n"},
        // a guarded read without a width takes the whole field, and refuses one too long to be
        // an amount rather than read its first bytes: nothing is cut
        {{"NLMNLEUR", forty, "12"}, "", ".\n12\n",
         "monread: fields refused as not plainly an amount: 1 of 2\n"},
        {{"NLMNLEUR", std::string(31, ' ') + "12"}, "", "12\n", ""},
        {{"--strict", "NLMNLEUR", std::string(31, ' ') + "12"}, "", "1\n",
         "monread: fields cut to the 32 bytes NLMNLEUR reads: 1 of 1\n"},
        {{"--lenient", "NLMNLEUR4.", "12345"}, "", ".\n",
         "monread: fields cut to the 4 bytes NLMNLEUR4. reads: 1 of 1\n"
         "monread: fields refused as not plainly an amount: 1 of 1\n"},
        {{"--lenient", "NLMNLEUR4.", "1234  "}, "", "1234\n",
         "monread: fields cut to the 4 bytes NLMNLEUR4. reads: 1 of 1\n"},
        // a field as long as the width is not cut; a "\r" dropped from a line does not count
        {{"NLMNLEUR4."}, "1234\r\n12\n", "1234\n12\n", ""},
        // a line far longer than any buffer: read from its start, the lines after it intact
        {{"--strict", "NLMNLEUR"}, "5" + std::string(3 << 20, '0') + "\n7\n", "5e+31\n7\n",
         "monread: fields cut to the 32 bytes NLMNLEUR reads: 1 of 2\n"},
        {{"NLMNLEUR"}, "5" + std::string(3 << 20, '0') + "\n7\n", ".\n7\n",
         "monread: fields refused as not plainly an amount: 1 of 2\n"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"--locale", "C"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = run(args, c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        // The status stays 0 although fields were cut, so this message is what tells a user that a
        // value may come from part of a field.
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(Monread, ReadModesAndTheRefusedCount)
{
    // The same layout as in the test of cut fields, except that each case names its own locale, or
    // none, since the reading depends on it.
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string out;
        std::string err;
    };
    // "1,5" in en_US shows the difference between the modes: a strict read drops the comma as
    // grouping and gives 15, a guarded read refuses it. "1.234" with --auto is refused because its
    // point may be a decimal point or grouping. The empty line after it is missing, not refused,
    // but is in the total, hence "1 of 3".
    const Case cases[] = {
        {{"--locale", "de_DE.UTF-8", "--lenient", "NLMNLEUR", "1.234,56\u00A0\u20AC", "\u22125,00 \u20AC"}, "",
         "1234.56\n-5\n", ""},
        // the wrong locale: refused, counted, never a number
        {{"--locale", "en_US.UTF-8", "--lenient", "NLMNLEUR", "256.216,39 \u20AC", "1,5", "5"}, "",
         ".\n.\n5\n", "monread: fields refused as not plainly an amount: 2 of 3\n"},
        {{"--auto", "NLMNLEUR"}, "256.216,39 \u20AC\n1.234\n\n", "256216.39\n.\n.\n",
         "monread: fields refused as not plainly an amount: 1 of 3\n"},
        {{"--locale", "en_GB.UTF-8", "--bank-markers", "NLMNLGBP", "\u00A35.00 DR", "\u00A35.00 CR"}, "",
         "-5\n5\n", ""},
        {{"--locale", "ja_JP.UTF-8", "--output", "fixed", "NLMNLJPY", "\uFFE51,235"}, "", "1235\n", ""},
        {{"--locale", "en_US.UTF-8", "--output=fixed", "NLMNLUSD", "$0.05", "-$1,234.5", "$1"}, "",
         "0.05\n-1234.50\n1.00\n", ""},
        // not exact at cents: refused, never rounded
        {{"--locale", "C", "--strict", "--output", "fixed", "NLMNLUSD", "0.125"}, "", ".\n",
         "monread: fields refused as not plainly an amount: 1 of 1\n"},
        // exact from the digits, far beyond the doubles that hold every cent
        {{"--locale", "de_DE.UTF-8", "--lenient", "--output", "fixed", "NLMNLEUR", "90071992547409,90 \u20AC"}, "",
         "90071992547409.90\n", ""},
        {{"--locale", "en_US.UTF-8", "--output", "fixed", "NLMNLUSD12.1", "$0.25"}, "", "0.25\n", ""},
        // strict reads count no refusals, and --output shortest is the default
        {{"--locale", "en_US.UTF-8", "--strict", "--output", "shortest", "NLMNLEUR", "1,5"}, "", "15\n", ""},
        // the default read is the guarded one, as --lenient
        {{"--locale", "en_US.UTF-8", "NLMNLEUR", "1,5"}, "", ".\n",
         "monread: fields refused as not plainly an amount: 1 of 1\n"},
    };
    for (const Case &c : cases) {
        Result r = run(c.args, c.input);
        // The trace names the last argument, which is the last field, or the input format where
        // the fields come as lines.
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(Monread, ExplainShowsThePreparedTextAndTheGuard)
{
    Result r = run({"--locale", "de_DE.UTF-8", "--lenient", "--explain", "NLMNLEUR", "\u22121 234,56 \u20AC", "1,2,3"});
    EXPECT_EQ(r.status, 0);
    // The prepared text has a plain "-", and neither the grouping space nor the euro sign, but
    // keeps the decimal comma: it is still to be read by the conventions of de_DE. The automatic
    // read below differs in just that.
    EXPECT_NE(r.out.find("  mode: lenient: the text prepared in the locale's conventions\n"
                         "  prepared: the text read \"-1234,56\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  result: a number -1234.56\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  prepared: refused: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  result: refused ("), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "monread: fields refused as not plainly an amount: 1 of 2\n");

    // An automatic read hands the input format a plain amount, in the C locale.
    r = run({"--auto", "--explain", "NLMNLEUR", "1.234,5"});
    // w 6 is the length of the prepared text "1234.5", not of the field "1.234,5", which has seven
    // bytes. The expected text stops at "encoding", so the encoding's name is left open here.
    EXPECT_NE(r.out.find("  input format: NLMNLEUR (w 6, d 2), locale C, encoding"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  mode: auto: point and grouping from the text itself\n"
                         "  prepared: the text read \"1234.5\"\n"), std::string::npos) << r.out;
}

// ---------------------------------------------------------------------------------------------
// Locale and encoding

TEST(Monread, LocaleComesFromTheEnvironmentAsForAnyPosixProgram)
{
    struct Case {
        Env env;
        std::string locale;  // the one the explanation names
    };
    // The cases step down the order of precedence: LC_ALL, then LC_MONETARY, then LANG, then the C
    // locale. An LC_ALL that is set but empty counts as not set. The runner removes the inherited
    // LC_ and LANG variables, so the cases see only what they list, also on a machine with its own
    // locale settings.
    const Case cases[] = {
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MONETARY", "en_US.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, "de_DE.UTF-8"},
        {{{"LC_MONETARY", "en_US.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, "en_US.UTF-8"},
        {{{"LC_ALL", ""}, {"LC_MONETARY", "en_US.UTF-8"}}, "en_US.UTF-8"},
        {{{"LANG", "en_GB.UTF-8"}}, "en_GB.UTF-8"},
        {{{"LC_NUMERIC", "de_DE.UTF-8"}}, "C"},  // not a monetary setting
        {{}, "C"},
    };
    for (const Case &c : cases) {
        Result r = run({"--explain", "NLMNLEUR", "1"}, "", c.env);
        EXPECT_EQ(r.status, 0) << r.err;
        // The comma and blank on both sides make this a match of the whole name; a bare "C" would
        // be found in many other places of the report.
        EXPECT_NE(r.out.find(", locale " + c.locale + ", "), std::string::npos) << r.out;
    }
    // --locale wins over the environment.
    Result r = run({"--locale", "de_DE.UTF-8", "NLMNLEUR", "1.234,56 €"}, "", {{"LC_ALL", "en_US.UTF-8"}});
    EXPECT_EQ(r.out, "1234.56\n");
}

TEST(Monread, EncodingIsTheLocalesCodesetUnlessGiven)
{
    const std::string latin9_euro = "1.234,56 \xA4";  // the euro sign in ISO-8859-15
    // No --encoding is given, so the byte A4 reads as the euro sign only if the encoding is taken
    // from the locale's codeset.
    Result own = run({"--locale", "de_DE.ISO-8859-15", "--strict", "NLMNLEUR", latin9_euro});
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(own.out, "1234.56\n");
    // Guarded reads take ISO-8859-15 text as the Unicode it stands for.
    Result guarded = run({"--locale", "de_DE.ISO-8859-15", "NLMNLEUR", latin9_euro, "1.234,56 EUR"});
    EXPECT_EQ(guarded.out, "1234.56\n1234.56\n");
    EXPECT_EQ(guarded.err, "");

    // A lone A4 is not valid UTF-8, so once --encoding says UTF-8 the first field is no amount,
    // while the euro sign in UTF-8 now reads although the locale's own codeset is ISO-8859-15. The
    // option therefore decides for the fields, and the locale still gives point and grouping.
    Result utf8 = run({"--locale", "de_DE.ISO-8859-15", "--encoding", "UTF-8", "NLMNLEUR", latin9_euro,
                       "1.234,56 €"});
    EXPECT_EQ(utf8.out, ".\n1234.56\n");
}

TEST(Monread, SingleByteFieldsReadStrictly)
{
    // The single-byte amounts of monread_single_byte_guard_test.cpp, read as they stand, the
    // local symbol transcoded into the encoding (Latin-1 has no euro sign: the code stands in).
    struct Case {
        const char *locale;
        const char *encoding;
        std::string field;
    };
    // Only the first case has an encoding that is also the codeset of its locale. In the others
    // the locale's texts are UTF-8 and the field's bytes are not: the euro sign is A4 in
    // ISO-8859-15 and 80 in CP1252.
    const Case cases[] = {
        {"de_DE.ISO-8859-15", "ISO-8859-15", "1.234,56 \xA4"},
        {"de_DE.UTF-8", "ISO-8859-15", "1.234,56 \xA4"},
        {"de_DE.UTF-8", "ISO-8859-1", "1.234,56 EUR"},
        {"de_DE.UTF-8", "CP1252", "1.234,56 \x80"},
    };
    for (const Case &c : cases) {
        Result r = run({"--locale", c.locale, "--encoding", c.encoding, "NLMNLEUR", c.field});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "1234.56\n") << c.encoding << " in " << c.locale;
    }
}

// ---------------------------------------------------------------------------------------------
// --list, --explain, --help

TEST(Monread, ListShowsEveryInputFormatWithItsDefaults)
{
    Result r = run({"--list"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> rows = lines(r.out);
    // A header and two rows for each currency, one for the local and one for the international
    // format. Fatal, because the lines below index rows and would go past its end.
    ASSERT_EQ(rows.size(), 1 + 2 * kCodes.size());
    EXPECT_EQ(rows[0], "INFORMAT  WIDTH  DECIMALS  MODULE");

    std::map<std::string, std::string> by_name;
    // Starts at 1 to pass over the header. The key is the first eight characters: five of NLMNL or
    // NLMNI and three of the code.
    for (std::size_t i = 1; i < rows.size(); ++i)
        by_name[rows[i].substr(0, 8)] = rows[i];
    // Two rows with the same name would fall together in the map, so its size proves the names
    // distinct, which the number of rows alone does not.
    EXPECT_EQ(by_name.size(), 2 * kCodes.size());
    // A name that is not listed gives an empty row through operator[], so the comparison fails
    // with a readable message instead of ending the test.
    EXPECT_EQ(by_name["NLMNLJPY"], "NLMNLJPY     12         0  monrdloc");
    EXPECT_EQ(by_name["NLMNIAED"], "NLMNIAED     12         3  monrdint");
    EXPECT_EQ(by_name["NLMNLCZK"], "NLMNLCZK     12         4  monrdloc");
    EXPECT_EQ(by_name["NLMNIUSD"], "NLMNIUSD     12         2  monrdint");
    // Fixes the two ends of the order: the local format of the first code comes first, the
    // international format of the last code comes last. How the rows between are arranged is not
    // checked.
    EXPECT_EQ(rows[1].substr(0, 8), "NLMNL" + kCodes.front());
    EXPECT_EQ(rows.back().substr(0, 8), "NLMNI" + kCodes.back());
}

TEST(Monread, ExplainShowsEachStepOfARead)
{
    Result r = run({"--locale", "de_DE.UTF-8", "--strict", "--explain", "NLMNLEUR", "1.234,56 €", ""});
    EXPECT_EQ(r.status, 0) << r.err;
    // The widths count bytes. "1.234,56 €" is eight characters, a space and the three bytes of the
    // euro sign, hence w 12; once the symbol, the space and the grouping are gone, "1234,56"
    // leaves w 7 for the numeric reader. The empty field has w 0 and still shows the conventions,
    // but the reader is not called for it.
    const char *expected =
        "field 1: \"1.234,56 €\" (31 2E 32 33 34 2C 35 36 20 E2 82 AC), 12 bytes\n"
        "  input format: NLMNLEUR (w 12, d 2), locale de_DE.UTF-8, encoding UTF-8\n"
        "  convention: 157 mon_decimal_point \",\"\n"
        "  convention: 158 mon_thousands_sep \".\"\n"
        "  convention: 160 positive_sign \"\"\n"
        "  convention: 161 negative_sign \"-\"\n"
        "  convention: 168 p_sign_posn \"1\"\n"
        "  convention: 169 n_sign_posn \"1\"\n"
        "  transcoder: asked for U+20AC \"€\" (E2 82 AC)\n"
        "  symbol: stripped \"€\" (E2 82 AC)\n"
        "  numeric reader: w 7, d 2, stored 1234.56 \"1234.56\"\n"
        "  result: a number 1234.56\n"
        "\n"
        "field 2: \"\", 0 bytes\n"
        "  input format: NLMNLEUR (w 0, d 2), locale de_DE.UTF-8, encoding UTF-8\n"
        "  convention: 157 mon_decimal_point \",\"\n"
        "  convention: 158 mon_thousands_sep \".\"\n"
        "  convention: 160 positive_sign \"\"\n"
        "  convention: 161 negative_sign \"-\"\n"
        "  convention: 168 p_sign_posn \"1\"\n"
        "  convention: 169 n_sign_posn \"1\"\n"
        "  symbol: none stripped (an empty field is not read)\n"
        "  numeric reader: not called (empty field)\n"
        "  result: missing (an empty field) (status 1)\n";
    // The full report is compared, so any change to its wording or to the order of its steps has
    // to be made in the text above as well.
    EXPECT_EQ(r.out, expected);

    // Without a mode the explanation is of the guarded read, the same as with --lenient.
    Result guarded = run({"--locale", "de_DE.UTF-8", "--explain", "NLMNLEUR", "1.234,56 €", ""});
    // The two runs are compared with each other and only a part with fixed text, which ties the
    // default to --lenient without repeating the report.
    EXPECT_EQ(guarded.out, run({"--locale", "de_DE.UTF-8", "--lenient", "--explain", "NLMNLEUR", "1.234,56 €", ""}).out);
    EXPECT_NE(guarded.out.find("  mode: lenient: the text prepared in the locale's conventions\n"
                               "  prepared: the text read \"1234,56\"\n"),
              std::string::npos) << guarded.out;
}

TEST(Monread, ExplainShowsWhyAFieldHeldNoNumber)
{
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> shown;  // lines the explanation holds
    };
    // In the first case the euro sign is not the "EUR" that NLMNIEUR strips, so only the space
    // goes and "12€" is left: two digits and three bytes, shown as w 5. In the last case width 3
    // leaves "123" of five bytes, and the report says so in its first line.
    const Case cases[] = {
        // the code form on a field written with the sign: the sign's bytes reach the reader
        {{"--locale", "de_DE.UTF-8", "--explain", "NLMNIEUR", "12 €"},
         {"  symbol: not in the field \"EUR\"",
          "  numeric reader: w 5, d 0 \"12€\" (31 32 E2 82 AC) (status 2)",
          "  result: missing (no number in the field)"}},
        // nothing but the symbol: nothing left for the numeric reader
        {{"--locale", "de_DE.UTF-8", "--explain", "NLMNLEUR", "€"},
         {"  numeric reader: not called (nothing left to read)",
          "  result: missing (no number in the field)"}},
        // an encoding without the sign: the code stands in for it
        {{"--locale", "de_DE.UTF-8", "--encoding", "ISO-8859-1", "--explain", "NLMNLEUR", "12,50 EUR"},
         {"  transcoder: asked for U+20AC: no bytes in ISO-8859-1 (status 1)",
          "  symbol: stripped \"EUR\"",
          "  result: a number 12.5"}},
        // a symbol of plain ASCII is known only when the field holds it
        {{"--locale", "en_US.UTF-8", "--explain", "NLMNLUSD", "USD 12"},
         {"  symbol: none found in the field", "  result: missing (no number in the field)"}},
        {{"--locale", "en_US.UTF-8", "--explain", "NLMNLUSD", "US$12"},
         {"  symbol: stripped \"US$\"", "  result: a number 12"}},
        // a cut field shows the bytes that were read
        {{"--locale", "C", "--explain", "NLMNLUSD3.", "12345"},
         {"field 1: \"123\", the first 3 of 5 bytes (the field is cut)"}},
    };
    for (const Case &c : cases) {
        // --strict goes in front because the cases begin with options of their own and end with
        // the input format and its field.
        std::vector<std::string> args = {"--strict"};  // what the modules themselves do
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> got = lines(r.out);
        // Each expected line must equal a whole line of the report, leading blanks included; the
        // order of the lines and the lines not named here are not checked.
        for (const std::string &line : c.shown)
            EXPECT_NE(std::find(got.begin(), got.end(), line), got.end()) << line << "\nin:\n" << r.out;
    }
}

TEST(Monread, ExplainReportsTheSymbolEveryFormatStrips)
{
    // Each of the formats on a field written with the symbol it must strip, in UTF-8 and in a
    // single-byte encoding: the report names those bytes and the read gives the amount.
    for (const char *encoding : {"UTF-8", "ISO-8859-15"}) {
        for (const monrd::test::LocalSymbol &s : monrd::test::kLocalSymbols) {
            // The local format is tried with the symbol as bytes of the chosen encoding, the
            // international one with the code itself, which is the same in both encodings.
            const std::pair<std::string, std::string> formats[] = {
                {std::string("NLMNL") + s.code, monrd::test::stripped_in(s, encoding)},
                {std::string("NLMNI") + s.code, s.code}};
            for (const auto &[name, symbol] : formats) {
                SCOPED_TRACE(name + " in " + encoding);
                // One locale serves all currencies, since only the symbol is under test: with
                // en_US the point in "1234.56" is the decimal point whatever the currency. The
                // symbol stands directly before the digits.
                Result r = run({"--locale", "en_US.UTF-8", "--encoding", encoding, "--strict", "--explain",
                                name, symbol + "1234.56"});
                EXPECT_EQ(r.status, 0) << r.err;
                std::vector<std::string> got = lines(r.out);
                // The bytes quoted, and in hexadecimal too where they are not plain ASCII.
                std::string hex;
                bool ascii = true;
                // Taken as unsigned char because a signed one would be widened with its sign and
                // the byte E2 would print as FFFFFFE2. The longest text is a space and two digits,
                // which with the ending zero just fills pair.
                for (unsigned char c : symbol) {
                    char pair[4];
                    std::snprintf(pair, sizeof pair, hex.empty() ? "%02X" : " %02X", c);
                    hex += pair;
                    // Only printable bytes from 20 to 7E count as plain. A single other byte makes
                    // the whole symbol one for which the hexadecimal form is expected.
                    ascii = ascii && c >= 0x20 && c < 0x7F;
                }
                std::string stripped = "  symbol: stripped ";
                auto line = std::find_if(got.begin(), got.end(), [&](const std::string &l) {
                    return l.rfind(stripped, 0) == 0;
                });
                // Fatal, because line is dereferenced next and would be the end iterator if
                // nothing had been stripped.
                ASSERT_NE(line, got.end()) << r.out;
                // A plain symbol must match the whole line, which also shows that no hexadecimal
                // form follows it. For other symbols only the end of the line is compared: for the
                // euro sign in UTF-8 hex is "E2 82 AC", eight characters, so with its parentheses
                // the last ten.
                if (ascii)
                    EXPECT_EQ(*line, stripped + "\"" + symbol + "\"");
                else
                    EXPECT_EQ(line->substr(line->size() - hex.size() - 2), "(" + hex + ")") << *line;
                EXPECT_NE(std::find(got.begin(), got.end(), "  result: a number 1234.56"), got.end()) << r.out;
            }
        }
    }
}

TEST(Monread, HelpAndVersion)
{
    Result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the start, so this asks whether the text begins so,
    // without searching all of it. The version below is checked in the same way, which leaves its
    // number open.
    EXPECT_EQ(help.out.rfind("Usage: monread [OPTION]... INFORMAT [FIELD]...\n", 0), 0u);
    EXPECT_NE(help.out.find("Examples:"), std::string::npos);
    EXPECT_EQ(help.err, "");

    Result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("monread ", 0), 0u);
}

// ---------------------------------------------------------------------------------------------
// Usage errors: status 2, one line on standard error, nothing on standard output

TEST(Monread, UsageErrorsSayWhatIsWrongInOneLine)
{
    Scratch scratch;
    std::string broken_dir = scratch.path() + "/modules";
    // The directory holds a file with the right name but no module in it, while scratch.path()
    // itself holds none. The two --modules cases need both, to tell a module that is not found
    // from one that cannot be loaded.
    fs::create_directory(broken_dir);
    // The stream is a temporary, closed at the end of the statement, so the content is in the file
    // before monread is run.
    std::ofstream(broken_dir + "/monrdloc.so") << "not a module\n";
    std::string amounts = scratch.write("amounts.txt", "1\n");

    // says is compared with the start of the message. Where it ends in "\n" it is the whole
    // message, as just one line is allowed; where it does not, the rest of the line is left open.
    struct Case {
        std::vector<std::string> args;
        std::string says;
        Env env = {};
    };
    // A name in lower case is shown in upper case, so "usd" is reported as "USD". Both ends of the
    // ranges are tried from outside: widths 0 and 33 against 1 to 32, and 32 decimals against 0 to
    // 31. Options that exclude each other are given in both orders for --strict and --lenient,
    // with the same message each time.
    const Case cases[] = {
        {{"NLMNLEUX", "1"}, "monread: unknown input format \"NLMNLEUX\" (closest: NLMNLEUR)\n"},
        {{"usd"}, "monread: unknown input format \"USD\" (closest: NLMNLUSD, NLMNIUSD)\n"},
        {{"FOO"}, "monread: unknown input format \"FOO\"; monread --list shows the input formats\n"},
        {{"NLMNLEUR0."}, "monread: input format NLMNLEUR0.: width 0 is out of range (NLMNLEUR takes 1 to 32)\n"},
        {{"NLMNLEUR33.", "1"}, "monread: input format NLMNLEUR33.: width 33 is out of range (NLMNLEUR takes 1 to 32)\n"},
        {{"NLMNLEUR12.32"}, "monread: input format NLMNLEUR12.32: 32 decimals are out of range (0 to 31)\n"},
        {{"NLMNLEUR12"}, "monread: input format \"NLMNLEUR12\": a width ends with \".\" (NLMNLEUR12.)\n"},
        {{"--frobnicate", "NLMNLEUR"}, "monread: unknown option \"--frobnicate\" (monread --help lists them)\n"},
        {{"--locale"}, "monread: option --locale needs a value\n"},
        {{"--lenient", "--auto", "NLMNLEUR"}, "monread: --lenient and --auto exclude each other\n"},
        {{"--strict", "--lenient", "NLMNLEUR"}, "monread: --strict and --lenient exclude each other\n"},
        {{"--lenient", "--strict", "NLMNLEUR"}, "monread: --strict and --lenient exclude each other\n"},
        {{"--auto", "--strict", "NLMNLEUR"}, "monread: --strict and --auto exclude each other\n"},
        {{"--strict", "--bank-markers", "NLMNLEUR"}, "monread: --strict and --bank-markers exclude each other\n"},
        {{"--strict", "--csv", "-c", "1", "--auto", "NLMNLEUR"}, "monread: --strict and --auto exclude each other\n"},
        {{"--output", "exact", "NLMNLEUR"},
         "monread: --output takes \"fixed\" or \"shortest\", not \"exact\"\n"},
        {{"--locale=", "NLMNLEUR"}, "monread: option --locale needs a value\n"},
        {{"--locale", "C", "--locale", "C", "NLMNLEUR"}, "monread: option --locale given twice\n"},
        {{}, "monread: no input format given"},
        {{"--list", "NLMNLEUR"}, "monread: --list takes no input format, fields, --input or --explain\n"},
        {{"NLMNLEUR", "--locale", "de_DE.UTF-8", "1"},
         "monread: option --locale after the input format: options come first"},
        {{"NLMNLEUR", "1", "--explain"}, "monread: option --explain after the input format"},
        {{"--input", amounts, "NLMNLEUR", "1"},
         "monread: fields on the command line and --input exclude each other\n"},
        {{"--locale", "xx_XX.UTF-8", "NLMNLEUR", "1"}, "monread: locale \"xx_XX.UTF-8\" is not available"},
        {{"--locale", "../../etc", "NLMNLEUR", "1"}, "monread: invalid locale name \"../../etc\""},
        {{"NLMNLEUR", "1"}, "monread: locale \"xx_YY\" is not available", {{"LANG", "xx_YY"}}},
        {{"--locale", "C", "--encoding", "NO-SUCH-CODESET", "NLMNLEUR", "1"},
         "monread: unknown encoding \"NO-SUCH-CODESET\""},
        {{"--modules", scratch.path(), "NLMNLEUR", "1"},
         "monread: module monrdloc not found: no monrdloc.so in " + scratch.path() + " (module path as given)\n"},
        {{"--modules", broken_dir, "NLMNLEUR", "1"},
         "monread: module file " + broken_dir + "/monrdloc.so: is not a loadable module: "},
        {{"NLMNLEUR", "1"}, "monread: module monrdloc not found: no monrdloc.so in /nonexistent (module path from MONRD_MODULE_PATH)\n",
         {{"MONRD_MODULE_PATH", "/nonexistent"}}},
        {{"--list"}, "monread: module monrdloc not found", {{"MONRD_MODULE_PATH", "/nonexistent"}}},
    };
    for (const Case &c : cases) {
        // A readable line waits on standard input for every case. An empty output therefore shows
        // that the error ended the run before a value was printed, not that there was nothing to
        // read.
        Result r = run(c.args, "1\n", c.env);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// A locale the machine lacks, and the build's locale directory too, is compiled on first use
// into the user's cache and read from there.
bool machine_has(const char *name)
{
    // Asks for all categories at once, so a locale of which only a part can be loaded counts as
    // absent. The result is null when there is no such locale; otherwise it is a new object that
    // has to be freed, as the callers want only a yes or no.
    locale_t locale = newlocale(LC_ALL_MASK, name, locale_t{});
    if (locale != locale_t{})
        freelocale(locale);
    return locale != locale_t{};
}

// The runner's own variables replace what the test inherits, which would otherwise come first
// and be the one the program sees.
TEST(MonreadRunner, ItsVariablesReplaceTheInheritedOnes)
{
    // The two names take different ways through environment(): an inherited XDG_CACHE_HOME is
    // copied as it is, while an inherited LSAN_OPTIONS is extended with a setting of the runner's
    // own, unless the run sets it.
    const char *names[] = {"XDG_CACHE_HOME", "LSAN_OPTIONS"};
    std::map<std::string, std::string> saved;
    for (const char *name : names) {
        // The value is copied into a string before setenv replaces it, as the pointer from getenv
        // need not stay valid after that. A variable that was not set gets no entry in saved,
        // which is how the restoring loop knows to unset it.
        if (const char *value = std::getenv(name))
            saved[name] = value;
        ::setenv(name, "inherited", 1);
    }
    monread_test::Run how;
    // env without arguments prints the environment it was given, one entry to a line, and so shows
    // just what a program started by the runner would see.
    how.program = "/usr/bin/env";
    how.env = {{"XDG_CACHE_HOME", "/given/cache"}, {"LSAN_OPTIONS", "given"}};
    Result r = monread_test::run(how);
    // The variables are put back before the first assertion, because a fatal one leaves the test
    // at once and later tests in this process would inherit the changed values.
    for (const char *name : names) {
        if (saved.count(name) != 0)
            ::setenv(name, saved[name].c_str(), 1);
        else
            ::unsetenv(name);
    }

    ASSERT_EQ(r.status, 0) << r.err;
    // A multimap keeps two entries of the same name apart, so that count() can reveal a duplicate;
    // a plain map would hide the very thing this test looks for. Lines are split at the first "=",
    // so a value may hold more of them.
    std::multimap<std::string, std::string> seen;
    for (const std::string &line : lines(r.out))
        seen.emplace(line.substr(0, line.find('=')), line.substr(line.find('=') + 1));
    for (const auto &[name, value] : how.env) {
        SCOPED_TRACE(name);
        EXPECT_EQ(seen.count(name), 1u) << r.out;
        EXPECT_EQ(seen.find(name)->second, value);
    }
}

TEST(Monread, LocaleTheMachineLacksIsCompiledOnFirstUse)
{
    // Compiling needs the locale's source on the machine, and it happens only if the locale is not
    // installed already; without either condition the test would have nothing to show.
    if (!fs::exists("/usr/share/i18n/locales/en_AU") || machine_has("en_AU.UTF-8"))
        GTEST_SKIP() << "no locale sources, or en_AU.UTF-8 installed";
    Scratch scratch;
    // An empty directory as the locale path keeps locales from the build out of the search, and a
    // cache inside the scratch directory starts empty and leaves the user's own cache alone. The
    // runs below share both, so what the first one compiles is there for the others.
    fs::create_directory(scratch.file("no-locales"));
    Env env = {{"XDG_CACHE_HOME", scratch.file("cache")}, {"MONRD_LOCALE_PATH", scratch.file("no-locales")}};

    Result first = run({"--locale", "en_AU.UTF-8", "NLMNLAUD", "$1,234.56", "-$0.50", "AUD 3"}, "", env);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "compiling locale en_AU.UTF-8 for first use\u2026\n");  // the wait is said
    EXPECT_EQ(first.out, "1234.56\n-0.5\n3\n");  // a guarded read removes the code too
    // The directory in the cache has the codeset as "utf8", although "UTF-8" was asked for. This
    // is what lets the last run below, which writes en_AU.utf8, find the same locale.
    EXPECT_TRUE(fs::exists(scratch.file("cache/monrd/locales/en_AU.utf8/LC_MONETARY")));
    Result strict = run({"--locale", "en_AU.UTF-8", "--strict", "NLMNLAUD", "$1,234.56", "-$0.50", "AUD 3"}, "", env);
    // "AUD 3" separates the modes: the strict local format strips only the local symbol, so the
    // code stays and there is no number, where the guarded read above gave 3.
    EXPECT_EQ(strict.out, "1234.56\n-0.5\n.\n");
    EXPECT_EQ(strict.err, "");  // nothing compiled, nothing said

    // from the cache now: US dollars written either way in the same locale
    Result second = run({"--locale", "en_AU.UTF-8", "NLMNIUSD", "USD 1,234.56", "-USD 7.25"}, "", env);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "1234.56\n-7.25\n");
    Result local = run({"--locale", "en_AU.utf8", "NLMNLUSD", "US$12.50"}, "", env);
    EXPECT_EQ(local.status, 0) << local.err;
    EXPECT_EQ(local.out, "12.5\n");
    // Silence here means that the other spelling of the codeset did not start a second
    // compilation.
    EXPECT_EQ(local.err, "");
}

TEST(Monread, LocaleThatCannotBeCompiledIsAUsageError)
{
    if (!fs::exists("/usr/share/i18n/locales/es_MX") || machine_has("es_MX.UTF-8"))
        GTEST_SKIP() << "no locale sources, or es_MX.UTF-8 installed";
    Scratch scratch;
    fs::create_directory(scratch.file("no-locales"));
    // A script in the place of localedef that fails on purpose, with a known text on standard
    // error and a known status, so that the test can look for both in monread's message.
    std::string failing = scratch.write("localedef", "#!/bin/sh\necho '[error] syntax error in es_MX' >&2\nexit 4\n");
    // The file was written as plain data and could not be executed; this gives its owner the right
    // to run it.
    fs::permissions(failing, fs::perms::owner_all);
    Env env = {{"XDG_CACHE_HOME", scratch.file("cache")}, {"MONRD_LOCALE_PATH", scratch.file("no-locales")}};

    struct Case {
        std::string locale;
        std::string localedef;
        std::string says;
        bool compiles = false;  // localedef ran, and the wait was said first
    };
    // The first three cases leave localedef empty and are refused for the name itself: the locale,
    // the charmap, the spelling of the codeset. The fourth names a program that does not exist. In
    // the last one localedef really runs, so it alone expects the line about compiling.
    const Case cases[] = {
        {"xx_YY.UTF-8", "", "no such locale in the system's locale sources"},
        {"es_MX.NO-SUCH-9", "", "no charmap for the codeset \"NO-SUCH-9\""},
        {"es_MX.UTF--8", "", "codeset spelling \"UTF--8\" (write it \"UTF-8\": \"es_MX.UTF-8\")"},
        {"es_MX.UTF-8", scratch.file("missing-localedef"), "(MONRD_LOCALEDEF) was not found"},
        {"es_MX.UTF-8", failing, "exit 4: [error] syntax error in es_MX", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale + " " + c.localedef);
        // A copy for each case, so that a MONRD_LOCALEDEF set by one is not still there in the
        // next.
        Env with = env;
        if (!c.localedef.empty())
            with["MONRD_LOCALEDEF"] = c.localedef;
        Result r = run({"--locale", c.locale, "NLMNLMXN", "$1"}, "", with);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        std::string said = "compiling locale " + c.locale + " for first use\u2026\n";
        // Checks both directions: the line must be there when localedef ran and must be absent
        // when the request was refused before that.
        EXPECT_EQ(r.err.starts_with(said), c.compiles) << r.err;
        // Removes the line about compiling, so that the checks below, the single newline among
        // them, hold for all cases alike.
        if (c.compiles)
            r.err.erase(0, said.size());
        EXPECT_EQ(r.err.rfind("monread: locale \"" + c.locale + "\" is not available: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(Monread, ModulesOptionOverridesTheEnvironment)
{
    // The same environment without --modules ends in a usage error, as one of the cases above
    // shows, so a value here can only come from the directory given with the option.
    Result r = run({"--modules", MONRD_TEST_MODULE_DIR, "--locale", "de_DE.UTF-8", "NLMNLEUR", "2 €"}, "",
                   {{"MONRD_MODULE_PATH", "/nonexistent"}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2\n");
}

// ---------------------------------------------------------------------------------------------
// Round trip: amounts formatted by strfmon_l read back

class ScopedLocale {
public:
    explicit ScopedLocale(const std::string &name)
    {
        // The runtime's locales, by name: glibc looks in LOCPATH for a locale it lacks. (Linking
        // the runtime also brings its word to the leak checker about what glibc keeps of it.)
        ::setenv("LOCPATH", monrd::locale_directory().c_str(), 1);
        // LOCPATH is needed only while newlocale loads the files, so it is set just around this
        // call. The result is null if the locale is not found; the constructor does not report
        // that, and the caller has to test get().
        locale_ = ::newlocale(LC_ALL_MASK, name.c_str(), locale_t{});
        ::unsetenv("LOCPATH");
    }
    ~ScopedLocale()
    {
        // freelocale must not be given a null locale, which is what is held after a failed
        // newlocale.
        if (locale_ != locale_t{})
            ::freelocale(locale_);
    }
    // The handle still belongs to this object and is valid only while it lives.
    locale_t get() const { return locale_; }

private:
    locale_t locale_;
};

TEST(Monread, AmountsFormattedByStrfmonReadBack)
{
    struct Case {
        const char *locale;
        const char *code;
    };
    // fr_FR, sv_SE and pl_PL group digits with U+202F, three bytes in UTF-8.
    const Case cases[] = {{"de_DE.UTF-8", "EUR"}, {"en_US.UTF-8", "USD"}, {"en_GB.UTF-8", "GBP"},
                          {"ja_JP.UTF-8", "JPY"}, {"pt_BR.UTF-8", "BRL"}, {"hu_HU.UTF-8", "HUF"},
                          {"fr_FR.UTF-8", "EUR"}, {"sv_SE.UTF-8", "SEK"}, {"pl_PL.UTF-8", "PLN"}};
    // Zero, amounts below one, whole and broken amounts, some long enough to be grouped once or
    // twice, and negative ones. Several have cents, which a currency without decimals has to round
    // away.
    const double values[] = {0, 0.01, 0.5, 1, 12.5, 999.99, 1234.56, -1234.56, 1234567.89, -0.5, -98765.4};

    for (const Case &c : cases) {
        ScopedLocale locale(c.locale);
        ASSERT_NE(locale.get(), locale_t{}) << "no locale " << c.locale;
        // %n: the local symbol, read by NLMNL; %i: the international code, read by NLMNI.
        for (const char *form : {"%n", "%i"}) {
            bool local = form[1] == 'n';
            // nl_langinfo_l returns these items as a pointer to one byte whose value is the number
            // of digits, not a digit as text, so the byte is taken as a number. The local and the
            // international form have an item each, because a locale may set them differently.
            int digits = static_cast<unsigned char>(
                *nl_langinfo_l(local ? __FRAC_DIGITS : __INT_FRAC_DIGITS, locale.get()));
            std::string input;
            std::vector<double> expected;
            for (double v : values) {
                char text[128];
                // strfmon_l returns the length written, or -1 if the text does not fit or cannot
                // be made; in that case text must not be used, so the check is fatal.
                ASSERT_GT(strfmon_l(text, sizeof text, locale.get(), form, v), 0);
                input += std::string(text) + "\n";
                char rounded[64];
                // The expected value is what the text can still hold, not v itself. With no
                // decimals 1234.56 is written as 1235, so 1235 must come back. -0.5 becomes "-0",
                // which compares equal to 0 as a double.
                std::snprintf(rounded, sizeof rounded, "%.*f", digits, v);
                expected.push_back(std::strtod(rounded, nullptr));
            }
            std::string format = std::string(local ? "NLMNL" : "NLMNI") + c.code;
            // All the amounts of one form go through a single run as lines, so output line i
            // belongs to values[i].
            Result r = run({"--locale", c.locale, format}, input);
            SCOPED_TRACE(format + " in " + c.locale + ":\n" + input);
            EXPECT_EQ(r.status, 0) << r.err;
            std::vector<std::string> got = lines(r.out);
            // Fatal, because the loop indexes both vectors with the same i.
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(std::strtod(got[i].c_str(), nullptr), expected[i]) << "line " << i + 1 << ": " << got[i];
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The shipped examples read in full

TEST(Monread, ShippedExamplesReadWithoutMissingValues)
{
    // The tree itself gives the arguments: each directory is named after the locale, and each file
    // in it after the input format, with an extension. A new example is picked up without a change
    // here, but one that is named otherwise makes its run fail.
    fs::path dir = fs::path(MONRD_TEST_SOURCE_DIR) / "examples" / "amounts";
    int files = 0;
    for (const auto &locale_dir : fs::directory_iterator(dir)) {
        for (const auto &file : fs::directory_iterator(locale_dir.path())) {
            ++files;
            std::string locale = locale_dir.path().filename().string();
            // stem() drops the extension, so that only the name of the format is passed on.
            std::string format = file.path().stem().string();
            Result r = run({"--locale", locale, "--input", file.path().string(), format});
            SCOPED_TRACE(file.path().string());
            EXPECT_EQ(r.status, 0) << r.err;
            std::vector<std::string> got = lines(r.out);
            // One output line for each line of the file. The count is checked beside the values
            // because a line that was lost altogether would leave no "." to find.
            EXPECT_EQ(got.size(), lines(slurp(file.path().string())).size());
            for (const std::string &value : got)
                EXPECT_NE(value, ".");
        }
    }
    // With no example found, the loops above would pass without having checked anything.
    EXPECT_GT(files, 0);
}

}  // namespace
