// monread --csv and --tsv through the built binary: every row written back with its value
// column, RFC 4180 quoting kept, malformed input stopped at its row, usage errors before output.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "monread_runner.h"

namespace {

using monread_test::Result;
using monread_test::run;
using monread_test::Scratch;

// Runs the built program on small tables and compares its standard output, its messages and its
// exit status with text written out here. csv() is the usual way in: it sets the German locale, in
// which "1.234,56" is 1234.56, and passes the table as input. The expected status tells the
// outcomes apart: 0 for a table read to its end, even with fields refused; 1 for malformed input
// or output that cannot be written; 2 for a usage error, with nothing printed. The last test takes
// its commands and their expected output from the table guide.
const std::string kDe = "de_DE.UTF-8";
// The euro sign as three UTF-8 bytes. As a constant of its own, its last escape cannot take in a
// hex digit from the text that follows.
const std::string kEuro = "\xE2\x82\xAC";

// The ledger of a bank export: a quoted delimiter, a line break and doubled quotes inside
// quotes, CRLF line ends, an empty amount, a row too short for the amount column.
const std::string kLedger =
    "id;text;amount\r\n"
    "1;\"Kaffee; gro\xC3\x9F\";\"1.234,56 " + kEuro + "\"\r\n"
    "2;\"zwei\r\nZeilen, \"\"zitiert\"\"\";-12,50 " + kEuro + "\r\n"
    "3;leer;\r\n"
    "4;kurz\r\n"
    "5;kein Betrag;abc\r\n";

Result csv(std::vector<std::string> args, const std::string &input)
{
    // The locale goes in front because options come before the input format and the file. Cases
    // that name a file pass an empty input.
    args.insert(args.begin(), {"--locale", kDe});
    monread_test::Run how;
    how.args = std::move(args);
    how.input = input;
    return run(how);
}

TEST(MonreadCsv, EveryRowComesBackWithItsValueColumn)
{
    // The amount in row 1 loses its quotes, since nothing in it needs them with ";" as the
    // delimiter; the texts with a delimiter, a line break or a quote keep theirs. Row 4 ends
    // before the amount column and gets no value field, while row 3, whose amount is there but
    // empty, gets an empty one.
    const std::string expected = "id;text;amount;amount_value\r\n"
                                 "1;\"Kaffee; gro\xC3\x9F\";1.234,56 " + kEuro + ";1234.56\r\n"
                                 "2;\"zwei\r\nZeilen, \"\"zitiert\"\"\";-12,50 " + kEuro + ";-12.5\r\n"
                                 "3;leer;;\r\n"
                                 "4;kurz\r\n"
                                 "5;kein Betrag;abc;\r\n";
    // The two missing amounts are the empty one in row 3 and the absent one in row 4.
    Result r = csv({"--csv", "-d", ";", "-c", "amount", "NLMNLEUR"}, kLedger);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    // The guarded default refuses «abc»; a strict read finds no number in it.
    EXPECT_EQ(r.err, "monread: 5 rows read; \"amount\": 2 missing, 1 refused, 0 cut\n");
    Result strict = csv({"--csv", "-d", ";", "-c", "amount", "--strict", "NLMNLEUR"}, kLedger);
    EXPECT_EQ(strict.status, 0) << strict.err;
    // Both reads leave the value of «abc» empty, so the tables are equal and only the counts
    // differ.
    EXPECT_EQ(strict.out, expected);
    EXPECT_EQ(strict.err, "monread: 5 rows read; \"amount\": 3 missing, 0 refused, 0 cut\n");
}

TEST(MonreadCsv, ColumnsByNameOrNumberEachWithItsInputFormat)
{
    const std::string table = "n,eur,usd,note\n1,\"12,50 " + kEuro + "\",\"USD 3.000,00\",x\n";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // A value column stands right after its amount, in the order of the table and not of the -c
    // options: the fourth case names usd first and still gets eur_value before usd_value. A column
    // without a format of its own takes the one given at the end. With --replace the value stands
    // in the amount's place under the old name, so the header does not change.
    const Case cases[] = {
        {{"--csv", "-c", "eur", "NLMNLEUR"}, "n,eur,eur_value,usd,note\n1,\"12,50 " + kEuro + "\",12.5,\"USD 3.000,00\",x\n"},
        {{"--csv", "-c", "2", "NLMNLEUR"}, "n,eur,eur_value,usd,note\n1,\"12,50 " + kEuro + "\",12.5,\"USD 3.000,00\",x\n"},
        {{"--csv", "-c", "eur=NLMNLEUR,usd=NLMNIUSD"},
         "n,eur,eur_value,usd,usd_value,note\n1,\"12,50 " + kEuro + "\",12.5,\"USD 3.000,00\",3000,x\n"},
        {{"--csv", "-c", "usd=NLMNIUSD", "-c", "eur", "NLMNLEUR"},
         "n,eur,eur_value,usd,usd_value,note\n1,\"12,50 " + kEuro + "\",12.5,\"USD 3.000,00\",3000,x\n"},
        {{"--csv", "--replace", "-c", "eur=NLMNLEUR,3=NLMNIUSD"}, "n,eur,usd,note\n1,12.5,3000,x\n"},
        {{"--csv", "--output", "fixed", "-c", "eur=NLMNLEUR,usd=NLMNIUSD", "--replace"},
         "n,eur,usd,note\n1,12.50,3000.00,x\n"},
    };
    for (const Case &c : cases) {
        // The cases have no names, so a failure is told apart by its arguments.
        SCOPED_TRACE(testing::PrintToString(c.args));
        Result r = csv(c.args, table);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(MonreadCsv, WithoutAHeaderColumnsAreNumbered)
{
    // With -H the first line is data: both lines count as rows, and the header written above them
    // is made of the column numbers, with 2_value for the added column.
    Result r = csv({"--csv", "-H", "-d;", "-c", "2", "NLMNLEUR"}, "a;1,50 " + kEuro + "\nb;2 " + kEuro + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1;2;2_value\na;1,50 " + kEuro + ";1.5\nb;2 " + kEuro + ";2\n");
    EXPECT_EQ(r.err, "monread: 2 rows read; \"2\": 0 missing, 0 refused, 0 cut\n");
}

TEST(MonreadCsv, TabsAndAnotherQuote)
{
    Result tsv = csv({"--tsv", "-c", "amount", "NLMNLEUR"}, "amount\tnote\n7 " + kEuro + "\ta\tb\n");
    EXPECT_EQ(tsv.out, "amount\tamount_value\tnote\n7 " + kEuro + "\t7\ta\tb\n");
    // "1.000,00" holds the comma that delimits and "it's" holds the quote, so both come back
    // inside single quotes, the inner one doubled. The second is no number and gets an empty
    // value.
    Result quote = csv({"--csv", "-q", "'", "-c", "1", "NLMNLEUR"}, "a\n'1.000,00 " + kEuro + "'\n'it''s'\n");
    EXPECT_EQ(quote.out, "a,a_value\n'1.000,00 " + kEuro + "',1000\n'it''s',\n");
}

TEST(MonreadCsv, CutFieldsAreCounted)
{
    // The format's width is 4, so a strict read takes "1234" from "12345" and counts the field as
    // cut; "12" fits.
    Result r = csv({"--csv", "--strict", "-c", "a", "NLMNLEUR4."}, "a\n12345\n12\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a,a_value\n12345,1234\n12,12\n");
    EXPECT_EQ(r.err, "monread: 2 rows read; \"a\": 0 missing, 0 refused, 1 cut\n");
    // A guarded read refuses a field its width cuts, rather than read the first bytes.
    r = csv({"--csv", "-c", "a", "NLMNLEUR4."}, "a\n12345\n12\n");
    EXPECT_EQ(r.out, "a,a_value\n12345,\n12,12\n");
    // One field can be in two counts: 12345 is both refused and cut here.
    EXPECT_EQ(r.err, "monread: 2 rows read; \"a\": 0 missing, 1 refused, 1 cut\n");

    // Without a width a guarded read takes the whole field: a long one is read, not cut; a
    // strict read takes its first 32 bytes.
    const std::string padded = std::string(31, ' ') + "12";
    r = csv({"--csv", "-c", "a", "NLMNLEUR"}, "a\n" + padded + "\n");
    EXPECT_EQ(r.out, "a,a_value\n" + padded + ",12\n");
    EXPECT_EQ(r.err, "monread: 1 row read; \"a\": 0 missing, 0 refused, 0 cut\n");
    // The field has 31 + 2 = 33 bytes, so its first 32 end after the "1", and the strict value is
    // 1 where the guarded one was 12.
    r = csv({"--csv", "--strict", "-c", "a", "NLMNLEUR"}, "a\n" + padded + "\n");
    EXPECT_EQ(r.out, "a,a_value\n" + padded + ",1\n");
    EXPECT_EQ(r.err, "monread: 1 row read; \"a\": 0 missing, 0 refused, 1 cut\n");
}

TEST(MonreadCsv, RefusedReadingsAreEmptyAndCounted)
{
    // "1.234" could be 1234 or 1.234: a read that works the conventions out refuses it.
    Result r = csv({"--csv", "--auto", "-c", "a", "NLMNLEUR"}, "a\n1.234\n");
    // A refused field does not fail the run: the status stays 0, and apart from the empty value
    // only the count tells of it.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a,a_value\n1.234,\n");
    EXPECT_EQ(r.err, "monread: 1 row read; \"a\": 0 missing, 1 refused, 0 cut\n");
}

TEST(MonreadCsv, MalformedInputStopsAfterTheRowsBefore)
{
    struct Case {
        std::string input, says;
    };
    // The header is row 1, so the fault in the third line is in row 3. In the first case the open
    // quote swallows the line "4,5" too, yet the place reported is where the quoted field began.
    const Case cases[] = {
        {"a,b\n1,2 " + kEuro + "\n2,\"3 " + kEuro + "\n4,5\n",
         "row 3, column 2: a quoted field is never closed: its closing quote is missing\n"},
        {"a,b\n1,2 " + kEuro + "\n2,3\"x\n",
         "row 3, column 2: a quote inside an unquoted field: quote the whole field and double the "
         "quotes inside\n"},
        {"a,b\n1,2 " + kEuro + "\n2,\"3\"x\n",
         "row 3, column 2: text after a closing quote: a quote inside a quoted field is doubled\n"},
    };
    for (const Case &c : cases) {
        Result r = csv({"--csv", "-c", "b", "NLMNLEUR"}, c.input);
        EXPECT_EQ(r.status, 1);
        // The sound row before the fault has been written with its value; nothing of the faulty
        // row follows it.
        EXPECT_EQ(r.out, "a,b,b_value\n1,2 " + kEuro + ",2\n");
        // Only the first line of the messages is compared. If there were no newline at all, npos +
        // 1 would be 0 and the empty text would fail the comparison.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "monread: standard input: malformed CSV at " + c.says);
    }
}

TEST(MonreadCsv, UsageErrorsComeBeforeAnyOutput)
{
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // "amount,3" names one column in two ways, as amount is the third in the table below. Some
    // messages are given whole, up to the newline, others only by their beginning.
    const Case cases[] = {
        {{"--csv", "-c", "betrag", "NLMNLEUR"},
         "monread: column \"betrag\" is not in the header; its columns are 1 \"id\", 2 \"text\", 3 \"amount\"\n"},
        {{"--csv", "-c", "9", "NLMNLEUR"}, "monread: column \"9\" is not in the header"},
        {{"--csv", "-H", "-c", "amount", "NLMNLEUR"}, "monread: column \"amount\": without a header (-H) columns are chosen by number\n"},
        {{"--csv", "-c", "amount,3", "NLMNLEUR"}, "monread: column 3 is chosen twice\n"},
        {{"--csv", "NLMNLEUR"}, "monread: --csv needs the amount columns"},
        {{"--csv", "-c", "amount"}, "monread: no input format given for the columns without one"},
        {{"--csv", "-c", "amount=NLMNLXXX,text", "NLMNLEUR"}, "monread: column \"amount\": unknown input format \"NLMNLXXX\""},
        {{"-c", "amount", "NLMNLEUR"}, "monread: -c, -d, -t, -q, -H and --replace belong to --csv or --tsv\n"},
        {{"--csv", "-d", ";;", "-c", "1", "NLMNLEUR"}, "monread: option -d takes one character"},
        {{"--csv", "-d", "\"", "-c", "1", "NLMNLEUR"}, "monread: the delimiter and the quote must differ\n"},
        {{"--csv", "-c", "1", "--explain", "NLMNLEUR"}, "monread: --csv and --tsv do not go with --explain"},
        {{"--csv", "-c", "1", "NLMNLEUR", "a.csv", "b.csv"}, "monread: --csv reads one file"},
        {{"--csv", "-c", "1", "--output", "wide", "NLMNLEUR"}, "monread: --output takes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Result r = csv(c.args, "id,text,amount\n1,x,2\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // rfind from position 0 finds the text only at the very start, so this compares a prefix;
        // the count of newlines after it holds the message to one line.
        EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(MonreadCsv, EachRowEndsAsItCame)
{
    // Old spreadsheet saves end rows with a lone CR; a file pieced together may mix endings.
    const std::string input = "a,b\r1,x\r\n2,y\n3,\"z\rz\"\r4,w";
    // The CR between the two z's is inside quotes and ends no row. The last row came without an
    // end and gets a lone CR, the end that the header and the row before it have.
    const std::string out = "a,a_value,b\r1,1,x\r\n2,2,y\n3,3,\"z\rz\"\r4,4,w\r";
    Result r = csv({"--csv", "-c", "a", "NLMNLEUR"}, input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, out);
    // With --replace the 1 is written over itself, so the output must equal the input byte for
    // byte, lone CRs included.
    r = csv({"--csv", "--replace", "-c", "a", "NLMNLEUR"}, "a,b\r1,x\r");
    EXPECT_EQ(r.out, "a,b\r1,x\r");
    EXPECT_EQ(r.err, "monread: 1 row read; \"a\": 0 missing, 0 refused, 0 cut\n");
}

TEST(MonreadCsv, ByteOrderMarkIsReadPastAndWrittenBack)
{
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::vector<std::string> args;
        std::string input, out;
    };
    // The mark belongs to the file and not to the first name: -c amount finds the column behind
    // it, even when the name is quoted. Added columns come after it, and with -H it goes before
    // the header of numbers.
    const Case cases[] = {
        {{"--csv", "-c", "amount", "NLMNLEUR"}, bom + "amount,n\r\n2,x\r\n", bom + "amount,amount_value,n\r\n2,2,x\r\n"},
        {{"--csv", "-c", "amount", "NLMNLEUR"}, bom + "\"amount\",n\n2,x\n", bom + "amount,amount_value,n\n2,2,x\n"},
        {{"--csv", "--replace", "-c", "amount", "NLMNLEUR"}, bom + "amount,n\n2,x\n", bom + "amount,n\n2,x\n"},
        {{"--csv", "-c", "1", "NLMNLEUR"}, bom + "amount,n\n2,x\n", bom + "amount,amount_value,n\n2,2,x\n"},
        {{"--tsv", "-H", "-c", "1", "NLMNLEUR"}, bom + "2\tx\n", bom + "1\t1_value\t2\n2\t2\tx\n"},
        {{"--csv", "-c", "amount", "NLMNLEUR"}, "amount\n2\n", "amount,amount_value\n2,2\n"},  // none, none added
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + " " + testing::PrintToString(c.input));
        Result r = csv(c.args, c.input);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    // A first name that begins with the mark's bytes where the file has none at its start (after
    // a blank line, or quoted) keeps them: quoted, so that reading the output back does too.
    for (const std::string &input : {"\n" + bom + "a,b\n1,2\n", "\"" + bom + "a\",b\n1,2\n"}) {
        SCOPED_TRACE(testing::PrintToString(input));
        Result first = csv({"--csv", "-c", "b", "NLMNLEUR"}, input);
        // Both inputs give the same output: the blank line is not written back, and the name is
        // quoted either way.
        EXPECT_EQ(first.out, "\"" + bom + "a\",b,b_value\n1,2,2\n");
        // The quote now comes before the mark's bytes, so they are read as part of the name and
        // must be given with -c. Unquoted at the start of the file they would pass for its byte
        // order mark, and this column would not be found.
        Result again = csv({"--csv", "-c", bom + "a", "NLMNLEUR"}, first.out);
        EXPECT_EQ(again.status, 0) << again.err;
    }
    // Not in the list of the header's columns either.
    Result r = csv({"--csv", "-c", "x", "NLMNLEUR"}, bom + "amount\n2\n");
    EXPECT_EQ(r.err, "monread: column \"x\" is not in the header; its columns are 1 \"amount\"\n");
}

TEST(MonreadCsv, NameTheHeaderHasTwiceIsAUsageErrorThatTellsHowToChoose)
{
    const std::string table = "id,amount,note,amount\n1,2,x,3\n";
    Result r = csv({"--csv", "-c", "amount", "NLMNLEUR"}, table);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "monread: column \"amount\" is in the header twice, as columns 2 and 4: "
                     "choose one by number (-c 2 or -c 4)\n");
    // The delimiter is the comma, so "a;b" is one name and no match for "a". Three matches change
    // the wording from "twice" to a number and lengthen both lists.
    r = csv({"--csv", "-c", "a", "NLMNLEUR"}, "a;b,a,a,a\n1,2,3,4\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "monread: column \"a\" is in the header 3 times, as columns 2, 3 and 4: "
                     "choose one by number (-c 2, -c 3 or -c 4)\n");
    // By number either one is taken; a name the header has once is no error.
    r = csv({"--csv", "-c", "4", "NLMNLEUR"}, table);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "id,amount,note,amount,amount_value\n1,2,x,3,3\n");
    // The doubled amount does no harm here, because only the name asked for has to be unique.
    r = csv({"--csv", "-c", "note", "NLMNLEUR"}, "id,amount,note,amount\n1,2,3,4\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "id,amount,note,note_value,amount\n1,2,3,3,4\n");
}

TEST(MonreadCsv, FileNamedAfterTheInputFormatOrWithInput)
{
    Scratch scratch;
    std::string file = scratch.write("ledger.csv", kLedger);
    Result named = csv({"--csv", "-d", ";", "-c", "amount", "NLMNLEUR", file}, "");
    Result input = csv({"--csv", "-d", ";", "-c", "amount", "--input", file, "NLMNLEUR"}, "");
    // With a format on the column itself none is due at the end, so the argument left over is the
    // file.
    Result own = csv({"--csv", "-d", ";", "-c", "amount=NLMNLEUR", file}, "");
    Result piped = csv({"--csv", "-d", ";", "-c", "amount", "NLMNLEUR"}, kLedger);
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, piped.out);
    EXPECT_EQ(input.out, piped.out);
    EXPECT_EQ(own.out, piped.out);
    // A file too big for one read goes through in pieces, rows across the seams.
    std::string big = "n,amount\n";
    std::string expected = "n,amount,amount_value\n";
    // Each row has 10 bytes besides its number written twice, about 2.4 million bytes in all. Row
    // 7 is 7,"7,5 €" and must come back with 7.5 behind it, so a row lost, doubled or torn shifts
    // the comparison.
    for (int i = 0; i < 120000; ++i) {
        big += std::to_string(i) + ",\"" + std::to_string(i) + ",5 " + kEuro + "\"\n";
        expected += std::to_string(i) + ",\"" + std::to_string(i) + ",5 " + kEuro + "\"," + std::to_string(i) + ".5\n";
    }
    Result large = csv({"--csv", "-c", "amount", "NLMNLEUR", scratch.write("big.csv", big)}, "");
    EXPECT_EQ(large.status, 0) << large.err;
    // Compared as a bool, so that a failure does not print two texts of megabytes.
    EXPECT_TRUE(large.out == expected) << "the large table came back changed";
    // Standard error is a file here: no progress bar, only the closing line.
    EXPECT_EQ(large.err, "monread: 120000 rows read; \"amount\": 0 missing, 0 refused, 0 cut\n");
}

TEST(MonreadCsv, OutputThatCannotBeWrittenIsAnError)
{
    // The run is set up by hand because csv() has no way to redirect standard output. On Linux
    // each write to /dev/full fails with "No space left on device".
    monread_test::Run how;
    how.args = {"--locale", kDe, "--csv", "-c", "1", "NLMNLEUR"};
    how.input = "a\n1\n";
    how.stdout_to = "/dev/full";
    Result r = run(how);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("monread: cannot write the output: No space left on device"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// The commands of the table guide's examples ("$ " lines in its fenced blocks) with the output
// shown after each.
struct Example {
    // The command is kept without its "$ "; the output has a newline after each line, as the
    // program prints it.
    std::string command, output;
};

std::vector<Example> table_guide_examples()
{
    std::istringstream page(monread_test::slurp(std::string(MONRD_TEST_SOURCE_DIR) + "/docs/tables.md"));
    std::vector<Example> examples;
    bool in_block = false, in_example = false;
    for (std::string line; std::getline(page, line);) {
        // A fence line opens or closes a block and ends the example before it. Inside a block,
        // lines ahead of the first "$ " are passed over, and a further "$ " line starts the next
        // example: "$ a", "x", "$ b" gives a with "x\n" and b with no output.
        if (line.rfind("```", 0) == 0) {
            in_block = !in_block;
            in_example = false;
        } else if (in_block && line.rfind("$ ", 0) == 0) {
            examples.push_back({line.substr(2), ""});
            in_example = true;
        } else if (in_example) {
            examples.back().output += line + "\n";
        }
    }
    return examples;
}

TEST(MonreadCsv, TableGuideExamplesRunAsShown)
{
    std::vector<Example> examples = table_guide_examples();
    // Without this the loop below would pass with nothing to run if the page were empty or its
    // examples were written another way.
    ASSERT_GE(examples.size(), 2u) << "no table examples found in docs/tables.md";
    for (const Example &e : examples) {
        SCOPED_TRACE(e.command);
        std::string command = e.command;
        const std::string tool = "build/bin/monread";
        const std::string built = MONRD_TEST_MONREAD;  // which ends in the same words
        // The search goes on behind the whole inserted path. As that path ends in the words
        // searched for, starting again inside it would find them once more and never finish.
        for (std::size_t at = 0; (at = command.find(tool, at)) != std::string::npos; at += built.size())
            command.replace(at, tool.size(), built);
        monread_test::Run how;
        // A shell runs the line, so quotes, pipes and redirections in an example work as they do
        // for a reader; the source directory is the place from which its relative file names are
        // found.
        how.program = "/bin/sh";
        how.args = {"-c", command};
        how.directory = MONRD_TEST_SOURCE_DIR;
        Result r = run(how);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, e.output);
    }
}

}  // namespace
