// What a table row costs in memory: in proportion to its bytes with a small constant, whatever
// its shape (millions of empty fields, millions of amounts, one field of tens of MB), and nothing
// for the number a column is chosen by. Each run's peak is measured by peak_memory, a small
// program of its own, since a child's peak starts from the peak of the process that spawned it.
// Inputs and outputs are written and checked in pieces, so that this test stays small too.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "monread_runner.h"

namespace {

using monread_test::Scratch;

// Text as pieces, each repeated: {{",", 16'700'000}, {"\n", 1}}.
using Pattern = std::vector<std::pair<std::string, std::size_t>>;

std::size_t size_of(const Pattern &pattern)
{
    std::size_t size = 0;
    for (const auto &[piece, times] : pattern)
        size += piece.size() * times;
    return size;
}

void write_pattern(const std::string &path, const Pattern &pattern)
{
    std::ofstream out(path, std::ios::binary);
    for (const auto &[piece, times] : pattern) {
        std::string block;  // the piece many times over: one write per 64 KiB or so
        std::size_t per_block = std::max<std::size_t>(1, 65536 / std::max<std::size_t>(1, piece.size()));
        for (std::size_t done = 0; done < times;) {
            std::size_t n = std::min(per_block, times - done);
            if (block.size() != n * piece.size()) {
                block.clear();
                for (std::size_t k = 0; k < n; ++k)
                    block += piece;
            }
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            done += n;
        }
    }
}

// Where the file first differs from the pattern, or "" when it is the pattern.
std::string differs(const std::string &path, const Pattern &pattern)
{
    std::ifstream in(path, std::ios::binary);
    std::size_t at = 0;
    std::string got;
    for (const auto &[piece, times] : pattern) {
        got.resize(piece.size());
        for (std::size_t k = 0; k < times; ++k, at += piece.size()) {
            in.read(got.data(), static_cast<std::streamsize>(piece.size()));
            if (static_cast<std::size_t>(in.gcount()) != piece.size() || got != piece)
                return "differs at byte " + std::to_string(at) + " from " + testing::PrintToString(piece);
        }
    }
    if (in.peek() != EOF)
        return "goes on past byte " + std::to_string(at);
    return "";
}

struct Peak {
    int status = -1;
    long kb = 0;
    std::string err;
};

// monread with args on file, its output to out, measured by peak_memory.
Peak measure(const std::vector<std::string> &args, const std::string &out)
{
    monread_test::Run how;
    how.program = MONRD_TEST_PEAK_MEMORY;
    how.args = {out, MONRD_TEST_MONREAD, "--locale", "C"};
    how.args.insert(how.args.end(), args.begin(), args.end());
    monread_test::Result r = monread_test::run(how);
    Peak peak;
    peak.err = r.err;
    std::istringstream(r.out) >> peak.status >> peak.kb;
    return peak;
}

bool sanitized()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

TEST(MonreadRowMemory, RowOfAnyShapeCostsMemoryInProportionToItsBytes)
{
    const std::string kSummary = "monread: 1 row read; \"amount\": 0 missing, 0 refused, 0 cut\n";
    const std::string kTooLong = "CSV field too long at row 2, column 2: more than 1048576 bytes in a "
                                 "field or 16777216 in a row\n";
    struct Case {
        const char *what;
        std::vector<std::string> args;  // before the file
        Pattern input, output;
        int status;
        std::string err_ends;  // how standard error ends
    };
    const std::vector<std::string> amount = {"--csv", "-c", "amount", "NLMNLEUR"};
    const Case cases[] = {
        {"a row of 16.7 M empty fields", amount,
         {{"amount\n", 1}, {",", 16'700'000}, {"\n", 1}},
         {{"amount,amount_value\n", 1}, {",", 16'700'001}, {"\n", 1}}, 0,
         "monread: 1 row read; \"amount\": 1 missing, 0 refused, 0 cut\n"},
        {"a row of 4 M amounts", amount,
         {{"amount\n", 1}, {"12", 1}, {",12", 4'000'000}, {"\n", 1}},
         {{"amount,amount_value\n", 1}, {"12,12", 1}, {",12", 4'000'000}, {"\n", 1}}, 0, kSummary},
        {"the same, replaced, with CRLF", {"--csv", "--replace", "-c", "amount", "NLMNLEUR"},
         {{"amount\r\n", 1}, {"12", 1}, {",12", 4'000'000}, {"\r\n", 1}},
         {{"amount\r\n", 1}, {"12", 1}, {",12", 4'000'000}, {"\r\n", 1}}, 0, kSummary},
        {"a field of 1 MiB, the most a field holds", amount,
         {{"amount,note\n1,\"", 1}, {"x", 1 << 20}, {"\"\n", 1}},
         {{"amount,amount_value,note\n1,1,", 1}, {"x", 1 << 20}, {"\n", 1}}, 0, kSummary},
        {"a field of 40 MiB", amount,
         {{"amount,note\n1,\"", 1}, {"x", 40 << 20}, {"\"\n", 1}},
         {{"amount,amount_value,note\n", 1}}, 1, kTooLong + "monread: 0 rows read; \"amount\": 0 missing, 0 refused, 0 cut\n"},
        {"a column chosen by a large number", {"--csv", "-H", "-c", "99999999", "NLMNLEUR"},
         {{"amount\n1\n", 1}},
         {{"1\namount\n1\n", 1}}, 0, "monread: 2 rows read; \"99999999\": 2 missing, 0 refused, 0 cut\n"},
    };

    Scratch scratch;
    std::string tiny = scratch.write("tiny.csv", "amount\n1\n");
    std::vector<std::string> tiny_args = amount;
    tiny_args.push_back(tiny);
    Peak base = measure(tiny_args, scratch.file("tiny.out"));
    ASSERT_EQ(base.status, 0) << base.err;
    ASSERT_GT(base.kb, 0);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string in = scratch.file("in.csv"), out = scratch.file("out.csv");
        write_pattern(in, c.input);
        std::vector<std::string> args = c.args;
        args.push_back(in);
        Peak peak = measure(args, out);
        EXPECT_EQ(peak.status, c.status) << peak.err;
        EXPECT_TRUE(peak.err.ends_with(c.err_ends)) << peak.err;
        EXPECT_EQ(differs(out, c.output), "");
        if (sanitized())
            continue;  // the sanitizers' own memory would be measured
        // The bytes of the row about twice (kept once, in a buffer that grows by doubling) and a
        // few MB of slack over a run on a two-line table; never more than 64 MB.
        long bound = base.kb + 4096 + static_cast<long>(3 * size_of(c.input) / 1024);
        EXPECT_LE(peak.kb, std::min(bound, 64L * 1024)) << "peak memory in kB (" << base.kb
                                                        << " for a two-line table)";
    }
}

}  // namespace
