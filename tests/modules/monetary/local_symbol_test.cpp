// The local symbol of a currency row: escapes through the host's character table and
// transcoder, one transcode call per well-formed escape with the room left, plain bytes as they
// stand, and the three-letter code in place of the whole symbol when anything fails.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modules/currency/lconv_monetary.h"
#include "modules/monrdloc/local_symbol.h"
#include "support/fake_host/fake_host.h"

extern "C" {
void *v_global_gcb_anchor;
void *v_global_pidb_anchor;
void *Exported_TKHandle;
}

namespace {

using monrd::fake::Transcode;

// The fake host's transcoder, checking its arguments (two-byte unit, 3, 0, a room of 1 to 64).
class LocalSymbol : public testing::Test {
protected:
    LocalSymbol() { v_global_gcb_anchor = host.gcb(); reset(); }

    // A fresh read with the transcoder answering as scenario says: UTF-8 by default.
    void reset(monrd::fake::Scenario scenario = {}) { host.begin(scenario, &record); }
    void reset(Transcode transcode, int call = 1)
    {
        monrd::fake::Scenario scenario;
        scenario.transcode = transcode;
        scenario.transcode_call = call;
        reset(scenario);
    }
    const std::vector<uint16_t> &code_points() const { return host.observed().code_points; }
    const std::vector<int64_t> &rooms() const { return host.observed().rooms; }

    std::string symbol_of(const lconv_row &row)
    {
        char buffer[64];
        std::memset(buffer, 0x5A, sizeof buffer);
        monetary_symbol s = local_symbol(&row, buffer);
        EXPECT_EQ(s.bytes, buffer) << "the symbol is built in the call's buffer";
        return std::string(s.bytes, static_cast<size_t>(s.length));
    }
    lconv_row row_with(const char *code, const char *symbol)
    {
        lconv_row row = lconv_monetary[LCONV_ROW_USD];
        row.int_curr_symbol = code;
        row.currency_symbol = symbol;
        return row;
    }
    monrd::fake::FakeHost host{{.check_rules = true}};
    ifmcall record = {};
};

struct RowCase {
    lconv_row_number row;
    std::string symbol;
    std::vector<uint16_t> code_points;
};

TEST_F(LocalSymbol, EveryKindOfEscapeInUtf8)
{
    const RowCase cases[] = {
        {LCONV_ROW_USD, "US$", {}},
        {LCONV_ROW_EUR, "\xE2\x82\xAC", {0x20AC}},
        {LCONV_ROW_CZK, "K\xC4\x8D", {0x010D}},
        {LCONV_ROW_RUR, "\xD1\x80.", {0x0440, 0x002E}},
        {LCONV_ROW_AED, "\xD8\xAF.\xD8\xA5.", {0x062F, 0x0625}},
        {LCONV_ROW_ILS, "\xD7\xA9\"\xD7\x97", {0x05E9, 0x05D7}},
        {LCONV_ROW_RUB, "\xD1\x80\xD1\x83\xD0\xB1", {0x0440, 0x0443, 0x0431}},
    };
    for (const RowCase &c : cases) {
        SCOPED_TRACE(lconv_monetary[c.row].int_curr_symbol);
        reset();
        EXPECT_EQ(symbol_of(lconv_monetary[c.row]), c.symbol);
        EXPECT_EQ(code_points(), c.code_points);
    }
}

TEST_F(LocalSymbol, TranscoderIsGivenTheRoomLeft)
{
    symbol_of(lconv_monetary[LCONV_ROW_AED]);
    EXPECT_EQ(rooms(), (std::vector<int64_t>{64, 61}));  // after dal (2 bytes) and "."
}

TEST_F(LocalSymbol, AnyFailureGivesTheCode)
{
    reset(Transcode::FailOnCall, 2);
    EXPECT_EQ(symbol_of(lconv_monetary[LCONV_ROW_RUB]), "RUB");
    EXPECT_EQ(code_points().size(), 2u) << "the walk stops at the failure";

    reset(Transcode::SingleByte);
    EXPECT_EQ(symbol_of(lconv_monetary[LCONV_ROW_AED]), "AED");
    reset(Transcode::SingleByte);
    EXPECT_EQ(symbol_of(lconv_monetary[LCONV_ROW_GBP]), "\xA3");
}

TEST_F(LocalSymbol, AHostClaimingMoreThanTheRoomIsAFailure)
{
    monrd::fake::Scenario lying;
    lying.overclaim = 64;
    reset(lying);
    EXPECT_EQ(symbol_of(lconv_monetary[LCONV_ROW_EUR]), "EUR");
}

TEST_F(LocalSymbol, ASuccessWithNoBytesLeavesTheCodePointOut)
{
    // A host may have nothing to write for a code point (a mark it drops) and still succeed:
    // the symbol goes on without it rather than falling back to the code.
    reset(Transcode::NothingOnCall, 2);  // U+0443
    EXPECT_EQ(symbol_of(lconv_monetary[LCONV_ROW_RUB]), "\xD1\x80\xD0\xB1");
    EXPECT_EQ(code_points(), (std::vector<uint16_t>{0x0440, 0x0443, 0x0431}));
    EXPECT_EQ(rooms(), (std::vector<int64_t>{64, 62, 62}));

    reset(Transcode::NothingOnCall, 1);  // U+20AC
    EXPECT_EQ(symbol_of(lconv_monetary[LCONV_ROW_EUR]), "") << "nothing was built, and nothing failed";
}

TEST_F(LocalSymbol, MalformedEscapesAreBytes)
{
    const struct {
        const char *text;
        std::string symbol;
        size_t calls;
    } cases[] = {
        {"<U12G4>", "<U12G4>", 0},
        {"<X", "<X", 0},
        {"<U20AC", "<U20AC", 0},
        {"<U20", "<U20", 0},
        {"<", "<", 0},
        {"<<U20AC>", "<\xE2\x82\xAC", 1},
        {"<U<U00A3>", "<U\xC2\xA3", 1},
        {"<u20AC>", "<u20AC>", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        reset();
        EXPECT_EQ(symbol_of(row_with("XXX", c.text)), c.symbol);
        EXPECT_EQ(code_points().size(), c.calls);
    }
}

TEST_F(LocalSymbol, DigitsGoThroughTheCharacterTable)
{
    // A host whose table maps "a" to "f" onto "A" to "F" takes lower-case digits.
    auto *chartab = static_cast<unsigned char *>(*reinterpret_cast<void **>(static_cast<char *>(host.gcb()) + 48));
    for (int c = 'a'; c <= 'f'; c++)
        chartab[c] = static_cast<unsigned char>(c - 'a' + 'A');
    EXPECT_EQ(symbol_of(row_with("EUR", "<U20ac>")), "\xE2\x82\xAC");
    // And one that maps "Z" onto "0" reads "Z" as a digit.
    chartab[static_cast<unsigned char>('Z')] = '0';
    EXPECT_EQ(symbol_of(row_with("EUR", "<UZ0A3>")), "\xC2\xA3");
}

TEST_F(LocalSymbol, ASymbolThatWouldNotFitGivesTheCode)
{
    std::string long_plain(64, 'x');
    EXPECT_EQ(symbol_of(row_with("XXX", long_plain.c_str())), long_plain);
    std::string too_long(65, 'x');
    EXPECT_EQ(symbol_of(row_with("XXX", too_long.c_str())), "XXX");
    std::string escapes;
    for (int i = 0; i < 22; i++)
        escapes += "<U20AC>";  // 66 bytes in UTF-8
    EXPECT_EQ(symbol_of(row_with("EUR", escapes.c_str())), "EUR");
}

// The table's own rows are read from the plans made when the module is built; a copy of a row
// is read escape by escape. Both must give the same symbol after the same transcoder calls, with
// the same rooms, whatever the transcoder answers, and whatever the character table does to a
// digit the escapes use (then the plan stands aside).
struct SymbolRead {
    std::string symbol;
    std::vector<uint16_t> code_points;
    std::vector<int64_t> rooms;
    std::string chartab_after;
};

class PlannedSymbols : public LocalSymbol {
protected:
    unsigned char *chartab()
    {
        return static_cast<unsigned char *>(*reinterpret_cast<void **>(static_cast<char *>(host.gcb()) + 48));
    }
    SymbolRead read(const lconv_row *row, const monrd::fake::Scenario &scenario, int moved_digit)
    {
        reset(scenario);
        if (moved_digit >= 0)
            chartab()[moved_digit] = 'x';
        char buffer[64];
        std::memset(buffer, 0x5A, sizeof buffer);
        monetary_symbol s = local_symbol(row, buffer);
        return {std::string(s.bytes, static_cast<size_t>(s.length)), code_points(), rooms(),
                std::string(reinterpret_cast<const char *>(chartab()), 256)};
    }
};

TEST_F(PlannedSymbols, EveryRowReadsAsItsEscapesDo)
{
    std::vector<monrd::fake::Scenario> scenarios;
    // A host that claims more than it wrote only where the fake host's record of the bytes stays
    // inside the buffer: with the host's own transcoder, whose bytes are few.
    for (Transcode t : {Transcode::Host, Transcode::SingleByte, Transcode::Filler})
        for (int64_t overclaim : {0, 1, 70}) {
            if (t != Transcode::Host && overclaim == 1)
                continue;
            monrd::fake::Scenario scenario;
            scenario.transcode = t;
            scenario.overclaim = overclaim;
            scenario.filler = 29;  // 1 + 29 % room bytes: most of the room
            scenarios.push_back(scenario);
        }
    for (Transcode t : {Transcode::FailOnCall, Transcode::NothingOnCall})
        for (int call : {1, 2}) {
            monrd::fake::Scenario scenario;
            scenario.transcode = t;
            scenario.transcode_call = call;
            scenarios.push_back(scenario);
        }
    // -1: the table as the scenario has it; else that digit byte maps elsewhere.
    const int moved_digits[] = {-1, '0', '2', '9', 'A', 'C', 'F'};
    for (int r = 0; r < LCONV_MONETARY_ROWS; r++) {
        const lconv_row *row = &lconv_monetary[r];
        lconv_row copy = *row;
        for (size_t k = 0; k < scenarios.size(); k++)
            for (int moved : moved_digits) {
                SCOPED_TRACE(std::string(row->int_curr_symbol) + " " + row->currency_symbol + " scenario " +
                             std::to_string(k) + " moved " + std::to_string(moved));
                SymbolRead planned = read(row, scenarios[k], moved);
                SymbolRead written = read(&copy, scenarios[k], moved);
                EXPECT_EQ(planned.symbol, written.symbol);
                EXPECT_EQ(planned.code_points, written.code_points);
                EXPECT_EQ(planned.rooms, written.rooms);
                EXPECT_EQ(planned.chartab_after, written.chartab_after);
            }
    }
}

}  // namespace
