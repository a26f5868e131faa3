// The default read through monread on tests/default_reads.tsv, in line mode and in table mode:
// with no mode given a field prints "." or its one true value, never the wrong number that
// --strict, the host's read, prints.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "monread_runner.h"
#include "support/default_reads.h"

namespace {

using monrd::test::DefaultRead;

// The cases grouped by locale and input format, the one run each takes.
std::map<std::pair<std::string, std::string>, std::vector<DefaultRead>> by_run()
{
    std::map<std::pair<std::string, std::string>, std::vector<DefaultRead>> runs;
    for (const DefaultRead &c : monrd::test::default_reads())
        runs[{c.locale, c.informat}].push_back(c);
    return runs;
}

monread_test::Result run(std::vector<std::string> args, const std::string &input)
{
    monread_test::Run how;
    how.args = std::move(args);
    how.input = input;
    return monread_test::run(how);
}

// What monread prints for the fields, one a line; mode: "" (the default) or "--strict".
std::string lines_read(const std::vector<DefaultRead> &cases, const std::string &mode)
{
    std::string input;
    for (const DefaultRead &c : cases)
        input += c.field + "\n";
    std::vector<std::string> args = {"--locale", cases.front().locale};
    if (!mode.empty())
        args.push_back(mode);
    args.push_back(cases.front().informat);
    monread_test::Result r = run(args, input);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// The value column of a one-column table of the fields, "." where it is empty.
std::string table_read(const std::vector<DefaultRead> &cases, const std::string &mode)
{
    std::string table = "amount\n";
    for (const DefaultRead &c : cases)
        table += "\"" + c.field + "\"\n";
    std::vector<std::string> args = {"--locale", cases.front().locale};
    if (!mode.empty())
        args.push_back(mode);
    for (const char *a : {"--csv", "--replace", "-c"})
        args.push_back(a);
    args.push_back("amount=" + cases.front().informat);
    monread_test::Result r = run(args, table);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string out = r.out.substr(r.out.find('\n') + 1);  // without the header
    std::string values;
    for (std::size_t start = 0; start < out.size();) {
        std::size_t end = out.find('\n', start);
        std::string value = out.substr(start, end - start);
        values += (value.empty() ? "." : value) + "\n";
        start = end + 1;
    }
    return values;
}

std::string expected(const std::vector<DefaultRead> &cases, std::string DefaultRead::*column)
{
    std::string lines;
    for (const DefaultRead &c : cases)
        lines += c.*column + "\n";
    return lines;
}

std::string fields(const std::vector<DefaultRead> &cases)
{
    std::string shown;
    for (const DefaultRead &c : cases)
        shown += " «" + c.field + "»";
    return shown;
}

TEST(MonreadDefaultReads, LinesAreReadGuarded)
{
    for (const auto &[run, cases] : by_run()) {
        SCOPED_TRACE(run.second + " in " + run.first + ":" + fields(cases));
        EXPECT_EQ(lines_read(cases, ""), expected(cases, &DefaultRead::guarded));
        EXPECT_EQ(lines_read(cases, "--strict"), expected(cases, &DefaultRead::strict));
    }
}

TEST(MonreadDefaultReads, TablesAreReadGuarded)
{
    for (const auto &[run, cases] : by_run()) {
        SCOPED_TRACE(run.second + " in " + run.first + ":" + fields(cases));
        EXPECT_EQ(table_read(cases, ""), expected(cases, &DefaultRead::guarded));
        EXPECT_EQ(table_read(cases, "--strict"), expected(cases, &DefaultRead::strict));
    }
}

}  // namespace
