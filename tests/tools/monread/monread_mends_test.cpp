// monread given what it once handled badly: a truncated module, huge values, hostile names, a
// full output, byte-order-mark encodings, odd input format spellings, a damaged locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "monread_runner.h"

namespace {

namespace fs = std::filesystem;
using monread_test::Result;
using monread_test::Scratch;

// Passes the arguments on just as given and, unlike the helper in the jobs tests, adds no
// --locale, so each case that reads values names its own. A non-empty stdout_to sends the
// program's standard output to that path.
Result run(std::vector<std::string> args, const std::string &input = "",
           std::map<std::string, std::string> env = {}, const std::string &stdout_to = "")
{
    monread_test::Run how;
    how.args = std::move(args);
    how.input = input;
    how.env = std::move(env);
    how.stdout_to = stdout_to;
    return monread_test::run(how);
}

// Counts line feeds, so a message of one line has to end in its line break to give 1; text without
// one gives 0.
std::size_t lines_of(const std::string &text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(MonreadMends, TruncatedModuleIsAUsageErrorNotACrash)
{
    Scratch scratch;
    std::string image = monread_test::slurp(std::string(MONRD_TEST_MODULE_DIR) + "/monrdloc.so");
    // The first quarter of a real module still begins like a shared object, so the damage shows
    // only once something past the cut is needed.
    scratch.write("monrdloc.so", image.substr(0, image.size() / 4));
    // A whole module stands beside the cut one, so the error must name the cut file.
    fs::copy_file(std::string(MONRD_TEST_MODULE_DIR) + "/monrdint.so", scratch.file("monrdint.so"));
    Result r = run({"--modules", scratch.path(), "--list"});
    EXPECT_EQ(r.status, 2);  // not 135, SIGBUS
    EXPECT_EQ(r.out, "");
    // rfind with position 0 can match only at the very start, so this is a starts-with test; the
    // detail after "is truncated: " is left open.
    EXPECT_EQ(r.err.rfind("monread: module file " + scratch.file("monrdloc.so") + ": is truncated: ", 0), 0u)
        << r.err;
    EXPECT_EQ(lines_of(r.err), 1u);
}

TEST(MonreadMends, ValuesBeyondAnyAmountCarryAnExponent)
{
    // As a double, 123456789012345678 becomes 123456789012345680, whose 17 significant digits
    // print as 1.2345678901234568e+17. The second amount has 16 digits and, being even and below
    // 2^54, is held exactly, so it prints in full.
    Result r = run({"--locale", "C", "NLMNIUSD", "USD 123456789012345678", "USD 9999999999999998"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1.2345678901234568e+17\n9999999999999998\n");
}

TEST(MonreadMends, OutsideNamesAreShownEscapedAndShort)
{
    const std::string huge(100000, 'x');
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // A quoted name shows at most 64 characters, then its full size in bytes. In the last case
    // "NLMNL" takes 5 of the 64, leaving 59, and the size is 5 + 100000; the x's come back as
    // capitals because the format name is shown in upper case.
    const Case cases[] = {
        {{"--locale", "de_DE\n.UTF-8", "NLMNLEUR", "1"}, "monread: invalid locale name \"de_DE\\x0A.UTF-8\""},
        {{"--locale", "\x1b[2Jde", "NLMNLEUR", "1"}, "monread: invalid locale name \"\\x1B[2Jde\""},
        {{"--locale", huge, "NLMNLEUR", "1"}, "monread: invalid locale name \"" + std::string(64, 'x') + "... (100000 bytes)\""},
        {{"--locale", "C", "--encoding", "NO\nSUCH\x1b", "NLMNLEUR", "1"}, "monread: unknown encoding \"NO\\x0ASUCH\\x1B\""},
        {{"--locale", "C", "--encoding", huge, "NLMNLEUR", "1"}, "monread: unknown encoding \"" + std::string(64, 'x') + "... (100000 bytes)\""},
        {{"--locale", "C", "NLMNL" + huge}, "monread: unknown input format \"NLMNL" + std::string(59, 'X') + "... (100005 bytes)\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.says);
        Result r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err.substr(0, 300);
        // A line feed copied raw from a name would make this 2.
        EXPECT_EQ(lines_of(r.err), 1u);
        EXPECT_LT(r.err.size(), 400u);
        // A raw escape byte would let the name send control sequences to the terminal.
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    }
}

TEST(MonreadMends, OutputThatCannotBeWrittenIsSaidForEveryRun)
{
    // The loop takes its element type from the first entry, which therefore spells it out; a bare
    // {"--help"} has no type of its own.
    for (std::vector<std::string> args : {std::vector<std::string>{"--list"}, {"--help"}, {"--version"}}) {
        SCOPED_TRACE(args[0]);
        // On Linux every write to /dev/full fails with ENOSPC, which gives the message its ending.
        Result r = run(args, "", {}, "/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "monread: cannot write the output: No space left on device\n");
    }
}

TEST(MonreadMends, EncodingsThatWriteAByteOrderMarkAreRefused)
{
    for (const char *encoding : {"UTF-16", "UTF-32"}) {
        Result r = run({"--locale", "C", "--encoding", encoding, "NLMNLEUR", "1"});
        EXPECT_EQ(r.status, 2) << encoding;
        EXPECT_EQ(r.err.rfind(std::string("monread: encoding \"") + encoding +
                                  "\" starts its text with a byte-order mark",
                              0),
                  0u)
            << r.err;
    }
    // The forms without one are encodings like any other.
    Result le = run({"--locale", "C", "--encoding", "UTF-16LE", "--strict", "NLMNLEUR", "1"});
    EXPECT_EQ(le.status, 0) << le.err;
    EXPECT_EQ(le.out, "1\n");
    // A guarded read takes no text of such an encoding: refused, never misread.
    le = run({"--locale", "C", "--encoding", "UTF-16LE", "NLMNLEUR", "1"});
    EXPECT_EQ(le.out, ".\n");
}

TEST(MonreadMends, InputFormatSpellings)
{
    // Leading zeros in the width are accepted: 0000012 is 12, wide enough for the 9 characters of
    // $1,234.50.
    Result zeros = run({"--locale", "en_US.UTF-8", "NLMNLUSD0000012.", "$1,234.50"});
    EXPECT_EQ(zeros.status, 0) << zeros.err;
    EXPECT_EQ(zeros.out, "1234.5\n");

    Result bad = run({"--locale", "C", "NLMNLEUR12.-1"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "monread: input format \"NLMNLEUR12.-1\" is not written NAME, NAMEw. or NAMEw.d "
                       "(such as NLMNLEUR12.2)\n");
}

TEST(MonreadMends, DecimalsAreSaidToLeaveValuesAlone)
{
    // A field without a decimal point reads as a whole number whatever the decimals: the help
    // must say so rather than promise a scaling that never happens.
    Result r = run({"--locale", "de_DE.UTF-8", "NLMNLEUR12.2", "1234 \xE2\x82\xAC", "1234"});
    // Scaling by the 2 decimals would have given 12.34 for both fields.
    EXPECT_EQ(r.out, "1234\n1234\n");
    Result help = run({"--help"});
    EXPECT_NE(help.out.find("do not scale a value"), std::string::npos);
    EXPECT_EQ(help.out.find("apply to a field written without a decimal point"), std::string::npos);
    std::vector<std::string> pages = {std::string(MONRD_TEST_SOURCE_DIR) + "/README.md"};
    // Looks only at files directly in docs, not in its subdirectories.
    for (const fs::directory_entry &entry : fs::directory_iterator(std::string(MONRD_TEST_SOURCE_DIR) + "/docs"))
        if (entry.path().extension() == ".md")
            pages.push_back(entry.path().string());
    for (const std::string &page : pages)
        EXPECT_EQ(monread_test::slurp(page).find("apply only to a field written without a decimal point"),
                  std::string::npos)
            << page;
}

TEST(MonreadMends, DamagedLocaleIsNotCalledMissing)
{
    Scratch scratch;
    std::string copy = scratch.file("xx_XX.UTF-8");
    // A locale is a directory of files, hence the recursive copy. The made-up name makes the run
    // depend on MONRD_LOCALE_PATH to find it.
    fs::copy(std::string(MONRD_TEST_LOCALE_DIR) + "/de_DE.UTF-8", copy, fs::copy_options::recursive);
    Result whole = run({"--locale", "xx_XX.UTF-8", "NLMNLEUR", "1,50 \xE2\x82\xAC"}, "",
                       {{"MONRD_LOCALE_PATH", scratch.path()}});
    // The control for what follows: unless a whole copy loads from this path, a failure of the cut
    // one would say nothing about damage.
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(whole.out, "1.5\n");

    std::string damaged = scratch.file("yy_YY.UTF-8");
    fs::copy(std::string(MONRD_TEST_LOCALE_DIR) + "/de_DE.UTF-8", damaged, fs::copy_options::recursive);
    // The file stays in place but keeps only 10 bytes, so the locale is found and then fails to
    // load.
    fs::resize_file(damaged + "/LC_MONETARY", 10);
    Result r = run({"--locale", "yy_YY.UTF-8", "NLMNLEUR", "1"}, "", {{"MONRD_LOCALE_PATH", scratch.path()}});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("monread: locale \"yy_YY.UTF-8\" in " + scratch.path() +
                              " cannot be loaded: its files are damaged or incomplete",
                          0),
              0u)
        << r.err;

    // No directory of this name was made in the scratch path, so the message must be the other
    // one; together the two checks keep absent and damaged apart.
    Result absent = run({"--locale", "zz_ZZ.UTF-8", "NLMNLEUR", "1"}, "", {{"MONRD_LOCALE_PATH", scratch.path()}});
    EXPECT_EQ(absent.err.rfind("monread: locale \"zz_ZZ.UTF-8\" is not available", 0), 0u) << absent.err;
}

}  // namespace
