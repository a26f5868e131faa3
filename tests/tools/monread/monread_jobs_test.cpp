// monread -j N against -j 1 through the built binary: random tables and line files, read in
// chunks small enough (MONREAD_CHUNK_BYTES) that every row boundary, quoted line break and
// byte-order mark falls at some chunk's edge. Output, messages and exit status must be the
// same byte for byte.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "monread_runner.h"

namespace {

using monread_test::Result;
using monread_test::Scratch;

const std::string kEuro = "\xE2\x82\xAC";

Result monread(const std::vector<std::string> &args, const std::string &input, const std::string &chunk = "")
{
    monread_test::Run how;
    how.args = {"--locale", "de_DE.UTF-8"};
    how.args.insert(how.args.end(), args.begin(), args.end());
    how.input = input;
    if (!chunk.empty())
        how.env["MONREAD_CHUNK_BYTES"] = chunk;
    return monread_test::run(how);
}

// Runs args with -j 1 and with each of jobs × chunks, and expects every run to match the first.
void expect_same_as_one_thread(const std::vector<std::string> &args, const std::string &input,
                               const std::vector<std::string> &jobs, const std::vector<std::string> &chunks)
{
    std::vector<std::string> one = {"-j", "1"};
    one.insert(one.end(), args.begin(), args.end());
    Result expected = monread(one, input);
    for (const std::string &j : jobs) {
        for (const std::string &chunk : chunks) {
            SCOPED_TRACE("-j " + j + ", chunks of " + chunk + " bytes");
            std::vector<std::string> many = {"-j", j};
            many.insert(many.end(), args.begin(), args.end());
            Result r = monread(many, input, chunk);
            EXPECT_EQ(r.status, expected.status);
            EXPECT_EQ(r.err, expected.err);
            EXPECT_TRUE(r.out == expected.out) << r.out.size() << " bytes of output, not " << expected.out.size();
        }
    }
}

// Pieces a table's fields are made of: amounts, text that is none, quoted fields holding the
// delimiter, line breaks of each kind and doubled quotes, empty fields; the bytes of a byte-order
// mark, which are text anywhere but at the start of the input.
const std::vector<std::string> kFields = {
    "1.234,56 " + kEuro, "-12,50 " + kEuro, "7 " + kEuro, "abc", "", "\"3,00 " + kEuro + "\"",
    "\"zwei\nZeilen\"", "\"a\r\nb\"", "\"lone\rcr\"", "\"\"\"zitiert\"\"\"", "\"a,b\"", "\"\"", " 9 " + kEuro,
    "\xEF\xBB\xBF" "1 " + kEuro,
};
const std::vector<std::string> kEndings = {"\n", "\r\n", "\r"};
// Bytes that make a table malformed where they stand.
const std::vector<std::string> kMalformed = {"x\"y", "\"closed\"after", "\"never closed\n1,2\n"};

struct TableText {
    std::string text;
    bool malformed = false;
};

TableText random_table(std::mt19937 &random)
{
    auto pick = [&](const auto &list) { return list[random() % list.size()]; };
    TableText table;
    if (random() % 4 == 0)
        table.text += "\xEF\xBB\xBF";
    std::size_t rows = random() % 400;
    std::size_t bad_row = random() % 3 == 0 ? random() % (rows + 1) : rows + 1;
    std::string ending = pick(kEndings);  // most files keep one kind, some mix them
    bool mixed = random() % 3 == 0;
    if (random() % 4 == 0)
        table.text += pick(kEndings) + pick(kEndings);  // blank lines before the header
    table.text += "id,amount,note\n";
    for (std::size_t row = 0; row < rows; ++row) {
        if (random() % 20 == 0)
            table.text += mixed ? pick(kEndings) : ending;  // a blank line
        std::size_t fields = 1 + random() % 4;
        for (std::size_t f = 0; f < fields; ++f) {
            table.text += f > 0 ? "," : "";
            table.text += row == bad_row && f == 1 ? pick(kMalformed) : pick(kFields);
        }
        table.malformed = table.malformed || (row == bad_row && fields > 1);
        if (row + 1 < rows || random() % 2 == 0)
            table.text += mixed ? pick(kEndings) : ending;
    }
    return table;
}

TEST(MonreadJobs, RandomTablesReadAsWithOneThread)
{
    std::mt19937 random(20261219);
    const std::vector<std::vector<std::string>> commands = {
        {"--csv", "-c", "amount", "NLMNLEUR"},
        {"--csv", "-H", "--replace", "-c", "2,3", "NLMNLEUR"},
        {"--csv", "-c", "amount=ANY"},
    };
    int malformed = 0;
    for (int n = 0; n < 24; ++n) {
        TableText table = random_table(random);
        malformed += table.malformed;
        for (const auto &command : commands) {
            SCOPED_TRACE("table " + std::to_string(n) + ": " + command[2] + " " + command.back());
            // Chunks of 1 byte split everything; 7 and 64 bytes split inside and between rows
            // and cut the longer rows (the rest then parsed in one piece); 4096 bytes few.
            expect_same_as_one_thread(command, table.text, {"3"}, {"1", "7", "64", "4096"});
        }
    }
    EXPECT_GT(malformed, 3) << "the random tables should include malformed ones";
}

TEST(MonreadJobs, TheMalformedRowIsNumberedAcrossChunks)
{
    std::string table = "amount\n";
    for (int i = 1; i < 2000; ++i)
        table += i == 1500 ? "\"1,00 " + kEuro + "\"x\n" : "\"" + std::to_string(i) + ",5 " + kEuro + "\"\n";
    const std::string message = "monread: standard input: malformed CSV at row 1501, column 1: text after a "
                                "closing quote: a quote inside a quoted field is doubled\n";
    Result r = monread({"-j", "4", "--csv", "-c", "amount", "NLMNLEUR"}, table, "100");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.substr(0, message.size()), message);
    EXPECT_NE(r.err.find("1499 rows read"), std::string::npos) << r.err;
    expect_same_as_one_thread({"--csv", "-c", "amount", "NLMNLEUR"}, table, {"2", "8"}, {"100", "1000"});
}

TEST(MonreadJobs, AQuotedFieldOverManyChunksIsMendedNotSplit)
{
    // Line breaks inside one quoted field, far more bytes than a chunk: no boundary there.
    std::string note = "\"";
    for (int i = 0; i < 300; ++i)
        note += "line " + std::to_string(i) + ",\n";
    note += "\"";
    std::string table = "amount,note\n";
    for (int i = 0; i < 50; ++i)
        table += std::to_string(i) + ",5 " + kEuro + "," + (i % 10 == 3 ? note : "n") + "\r\n";
    expect_same_as_one_thread({"--csv", "-c", "amount", "NLMNLEUR"}, table, {"2", "6"}, {"16", "500", "100000"});
}

std::string random_lines(std::mt19937 &random)
{
    const std::vector<std::string> lines = {"1.234,56 " + kEuro, "-3,00 " + kEuro, "abc", "", "1,2,3", "\r",
                                            " 5 " + kEuro, "9,99 " + kEuro + "\r"};
    std::string text;
    std::size_t count = random() % 3000;
    for (std::size_t i = 0; i < count; ++i)
        text += lines[random() % lines.size()] + (random() % 5 == 0 ? "\r\n" : "\n");
    if (random() % 2 == 0)
        text += "12,5 " + kEuro;  // a last line without a line break
    return text;
}

TEST(MonreadJobs, RandomLineFilesReadAsWithOneThread)
{
    std::mt19937 random(7);
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE("line file " + std::to_string(n));
        std::string text = random_lines(random);
        expect_same_as_one_thread({"NLMNLEUR"}, text, {"2", "5"}, {"1", "13", "4096"});
        expect_same_as_one_thread({"--strict", "NLMNLEUR"}, text, {"3"}, {"13"});
        expect_same_as_one_thread({"--any"}, text, {"3"}, {"13"});
    }
}

TEST(MonreadJobs, LinesLongerThanTheReadersBufferAreCutAsWithOneThread)
{
    // A line of 1 MiB or more is given as its start and size, one just shorter whole.
    std::string text = "1,5 " + kEuro + "\n" + std::string((1 << 20) - 1, '7') + "\n" +
                       "2 " + kEuro + std::string(1 << 20, ' ') + "\r\n3 " + kEuro + "\n" + std::string((1 << 20) + 5, '8');
    expect_same_as_one_thread({"--strict", "NLMNLEUR"}, text, {"2"}, {"1000", "3000000"});
    expect_same_as_one_thread({"NLMNLEUR"}, text, {"2"}, {"1000"});
}

TEST(MonreadJobs, ABadNumberOfJobsIsAUsageError)
{
    for (std::string jobs : {"0", "-1", "x", "", "99999"}) {
        SCOPED_TRACE("-j \"" + jobs + "\"");
        Result r = monread({"-j", jobs, "NLMNLEUR"}, "1 " + kEuro + "\n");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("-j/--jobs takes a number of threads"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    Result r = monread({"--jobs=2", "-j3", "NLMNLEUR"}, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "monread: option --jobs given twice\n");
}

TEST(MonreadJobs, TheSpellingsOfTheOptionAllRead)
{
    for (const std::vector<std::string> &option :
         std::vector<std::vector<std::string>>{{"-j", "4"}, {"-j4"}, {"--jobs", "4"}, {"--jobs=4"}}) {
        std::vector<std::string> args = option;
        args.push_back("NLMNLEUR");
        Result r = monread(args, "1,5 " + kEuro + "\nabc\n", "4");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "1.5\n.\n");
    }
}

}  // namespace
