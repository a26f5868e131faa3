// The read path against the reference readers, host call by host call: amounts the C library
// formats in every locale of the build, random records with random conventions and a host that
// fails in random ways, and the kept fuzz inputs. Bounded here; fuzz/differential_fuzz.cpp runs
// the same comparison for as long as one likes.
#define _GNU_SOURCE 1
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>
#include <monetary.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "host/host_block.h"
#include "modules/differential/side_by_side.h"

namespace {

namespace fs = std::filesystem;
using namespace monrd::differential;

SideBySide &side_by_side()
{
    static SideBySide *both = new SideBySide(MONRD_TEST_MODULE_DIR, MONRD_REFERENCE_MODULE_DIR);
    return *both;
}

// Reads every case and fails with the first few that differ (each names its case).
void expect_alike(const std::vector<Case> &cases)
{
    int shown = 0;
    size_t differing = 0;
    for (const Case &c : cases) {
        std::string difference = side_by_side().compare(c);
        if (difference.empty())
            continue;
        differing++;
        if (shown++ < 5)
            ADD_FAILURE() << difference;
    }
    EXPECT_EQ(differing, 0u) << "of " << cases.size() << " cases";
}

using monrd::test::kCurrencyCodes;

int currency_index(const std::string &code)
{
    for (int k = 0; k < kCurrencies; k++)
        if (code == kCurrencyCodes[k])
            return k;
    return -1;
}

locale_t c_library_locale(const std::string &name)
{
    std::string path = std::string(MONRD_TEST_LOCALE_DIR) + ":/usr/lib/locale";
    setenv("LOCPATH", path.c_str(), 1);  // the build's locales, for the formatting side only
    locale_t l = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
    unsetenv("LOCPATH");
    return l;
}

std::vector<std::string> build_locales()
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(MONRD_TEST_LOCALE_DIR))
        if (entry.is_directory())
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// strfmon's forms: both symbols, signs in parentheses, no grouping, padding, no symbol.
const char *const kFormats[] = {"%n", "%i", "%(n", "%(i", "%^n", "%!n", "%=*#9n", "%+n", "%-14i", "%.0n"};

TEST(Differential, AmountsOfEveryLocale)
{
    std::mt19937_64 random(15);
    std::uniform_real_distribution<double> unit(0, 1);
    for (const std::string &name : build_locales()) {
        SCOPED_TRACE(name);
        locale_t formatting = c_library_locale(name);
        ASSERT_NE(formatting, nullptr);
        uint64_t handle = monrd::open_locale(name);
        side_by_side().host().set_encoding(monrd::locale_codeset(handle));
        std::string own = nl_langinfo_l(__INT_CURR_SYMBOL, formatting);
        own = own.substr(0, 3);
        int digits = *nl_langinfo_l(__FRAC_DIGITS, formatting);
        // The locale's own currency and two others, whose symbols the text does not hold.
        std::vector<int> currencies = {currency_index(own), static_cast<int>(random() % kCurrencies),
                                       static_cast<int>(random() % kCurrencies)};
        std::vector<Case> cases;
        for (int i = 0; i < 150; i++) {
            double v = std::pow(10.0, unit(random) * 9 - 2) * (random() % 3 == 0 ? -1 : 1);
            if (i == 0)
                v = 0;
            char text[128];
            const char *form = kFormats[random() % std::size(kFormats)];
            if (strfmon_l(text, sizeof text, formatting, form, v) <= 0)
                continue;
            for (int currency : currencies) {
                if (currency < 0)
                    continue;
                for (int family = 0; family < 2; family++) {
                    Case c;
                    c.routine = family * kCurrencies + currency;
                    c.field = text;
                    c.w = c.field.size() < 32 ? static_cast<int32_t>(c.field.size()) : 32;
                    if (random() % 4 == 0)
                        c.w = static_cast<int32_t>(random() % 34);
                    c.d = random() % 4 == 0 ? static_cast<int32_t>(random() % 5) : digits;
                    c.flags = random() % 3 == 0;
                    c.host.locale = handle;
                    cases.push_back(c);
                }
            }
        }
        expect_alike(cases);
        freelocale(formatting);
    }
    side_by_side().host().set_encoding("UTF-8");
}

// Pieces that fields and conventions are made of: what locales write and what breaks readers.
const char *const kFieldPieces[] = {
    "0", "1", "5", "9", "12", "345", "0.5", "1,234", "1.234", "7,5", "00", " ", "  ", ",", ".", "-", "+",
    "(", ")", "$", "%", "E", "e5", "E-2", "U", "US", "S$", "R", "\xE2\x80\xAF", "\xC2\xA0", "\xE2\x80\x99", "'", "\xE2\x88\x92",
    "US$", "USD", "EUR", "\xE2\x82\xAC", "SFr.", "CHF", "\xD8\xAF.\xD8\xA5.", "AED", "K\xC4\x8D", "\xD1\x80.",
    "\xD1\x80\xD1\x83\xD0\xB1", "\xC2\xA3", "\xEF\xBF\xA5", "\xC2\xA5", "kr", "R$", "\xA4", "\xA0", "x", "\t",
    "",  // a NUL byte
};
const char *const kPoints[] = {".", ",", "", "\xC2\xB7", "\xD9\xAB", "'", " ", "-", "(", "$"};
const char *const kSeparators[] = {",", ".", " ", "", "\xE2\x80\xAF", "\xC2\xA0", "\xE2\x80\x99", "'", "''", "-", "\xA0"};
const char *const kSigns[] = {"", "-", "+", "(", ")", "\xE2\x88\x92", "-x", ",", ".", " ", "$"};
const char *const kPositions[] = {"0", "1", "2", "3", "4", "127", "256", "-1", "x", "", "+1", "99999999999999999999"};

// The host's ways of answering and failing.
using monrd::fake::CharTable;
using monrd::fake::Numeric;
using monrd::fake::Transcode;
const Numeric kNumericModes[] = {Numeric::Read, Numeric::Fail, Numeric::FailFirst, Numeric::Store};
const Transcode kTranscodeModes[] = {Transcode::Host, Transcode::SingleByte, Transcode::FailOnCall, Transcode::Filler,
                                     Transcode::NothingOnCall};
const CharTable kTables[] = {CharTable::Identity, CharTable::LowerHex, CharTable::Scrambled};
// What a storing wzifmn stores: the fuzz decoder's values and a few plain ones.
const uint64_t kStoredValues[] = {
    0x7FF8000000000000ull,  // quiet NaN
    0x8000000000000000ull,  // -0
    0x7FF0000000000000ull,  // +infinity
    0xFFF0000000000000ull,  // -infinity
    0x3FF8000000000000ull,  // 1.5
    0xC002000000000000ull,  // -2.25
    0xFFF8000000000001ull,  // NaN with the sign bit
    MONRD_MISSING_BITS,
    0x7FE1CCF385EBC8A0ull,  // 1e308
    1,                      // the smallest subnormal
};

template <class T, size_t N>
const T &pick(std::mt19937_64 &random, const T (&from)[N])
{
    return from[random() % N];
}

Case random_case(std::mt19937_64 &random)
{
    Case c;
    c.routine = static_cast<int>(random() % (kInputFormats + 8));  // zifmcma now and then
    if (c.routine > kInputFormats)
        c.routine = kZifmcma;
    int pieces = static_cast<int>(random() % 10);
    for (int i = 0; i < pieces; i++) {
        std::string piece = pick(random, kFieldPieces);
        c.field += piece.empty() ? std::string(1, '\0') : piece;
    }
    if (random() % 8 == 0)
        c.field += static_cast<char>(random());
    if (c.field.size() > 40)
        c.field.resize(40);
    int32_t length = static_cast<int32_t>(c.field.size());
    switch (random() % 6) {
    case 0: c.w = static_cast<int32_t>(random() % 36) - 2; break;
    case 1: c.w = length > 0 ? static_cast<int32_t>(random() % static_cast<uint64_t>(length)) : 0; break;
    default: c.w = length < 32 ? length : 32; break;
    }
    c.d = random() % 3 == 0 ? static_cast<int32_t>(random() % 36) - 2 : static_cast<int32_t>(random() % 4);
    c.flags = static_cast<uint8_t>(random() % 4 == 0 ? random() : random() % 2);
    switch (random() % 10) {
    case 0: c.textlen = -static_cast<int32_t>(random() % 3) - 1; break;
    case 1: c.textlen = length > 0 ? static_cast<int32_t>(random() % static_cast<uint64_t>(length)) : 0; break;
    default: break;
    }

    Scenario &h = c.host;
    h.locale = random();
    h.own_items = true;
    auto maybe = [&](const char *text) -> std::optional<std::string> {
        if (random() % 16 == 0)
            return std::nullopt;  // the query fails
        return std::string(text);
    };
    h.items[0] = maybe(pick(random, kPoints));
    h.items[1] = maybe(pick(random, kSeparators));
    h.items[2] = maybe(random() % 3 == 0 ? pick(random, kSigns) : "");
    h.items[3] = maybe(random() % 4 == 0 ? pick(random, kSigns) : "-");
    h.items[4] = maybe(random() % 3 == 0 ? pick(random, kPositions) : "1");
    h.items[5] = maybe(random() % 3 == 0 ? pick(random, kPositions) : "1");
    if (random() % 3 == 0) {
        h.numeric = pick(random, kNumericModes);
        h.stored_bits = pick(random, kStoredValues);
    }
    if (random() % 3 == 0) {
        h.transcode = pick(random, kTranscodeModes);
        auto parameter = static_cast<uint8_t>(random());
        h.transcode_call = parameter % 4 + 1;
        h.filler = parameter;
    }
    if (random() % 4 == 0) {
        h.chartab = pick(random, kTables);
        h.chartab_parameter = static_cast<uint8_t>(random());
    }
    return c;
}

TEST(Differential, RandomRecordsConventionsAndHosts)
{
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937_64 random(seed);
        std::vector<Case> cases;
        for (int i = 0; i < 10000; i++)
            cases.push_back(random_case(random));
        expect_alike(cases);
    }
}

std::vector<Case> fuzz_inputs(const fs::path &folder)
{
    std::vector<Case> cases;
    for (const auto &entry : fs::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        cases.push_back(case_from_fuzz_input(bytes.data(), bytes.size()));
    }
    return cases;
}

TEST(Differential, KeptFuzzInputs)
{
    for (const char *folder : {"fuzz/corpus/read", "fuzz/regressions/read"}) {
        SCOPED_TRACE(folder);
        std::vector<Case> cases = fuzz_inputs(fs::path(MONRD_TEST_SOURCE_DIR) / folder);
        EXPECT_FALSE(cases.empty());
        expect_alike(cases);
    }
}

// The comparison is only worth something if it sees a difference: the same case read by
// different routines must not compare alike.
TEST(Differential, OutcomesShowWhatARoutineDid)
{
    Case c;
    c.routine = currency_index("EUR");
    c.field = "1.234,56 \xE2\x82\xAC";
    c.w = static_cast<int32_t>(c.field.size());
    c.d = 2;
    c.host.own_items = true;
    c.host.items[0] = ",";
    c.host.items[1] = ".";
    c.host.items[2] = "";
    c.host.items[3] = "-";
    c.host.items[4] = "1";
    c.host.items[5] = "1";
    Outcome local = side_by_side().run(c, false);
    c.routine += kCurrencies;
    Outcome intl = side_by_side().run(c, false);
    EXPECT_NE(local.calls, intl.calls) << "the NLMNL read transcodes the euro sign, the NLMNI one does not";
    EXPECT_NE(local.result, intl.result);
    // The numeric reader's line shows the very bytes it was handed.
    ASSERT_FALSE(local.calls.empty());
    EXPECT_NE(local.calls.back().find("text=«31 32 33 34 2E 35 36»"), std::string::npos) << local.calls.back();
    double value;
    std::memcpy(&value, &local.result, sizeof value);
    EXPECT_EQ(value, 1234.56);
}

struct LocaleCase {
    const char *locale;
    const char *currency;
};

const LocaleCase kLocales[] = {
    {"en_US.UTF-8", "USD"}, {"de_DE.UTF-8", "EUR"}, {"fr_FR.UTF-8", "EUR"}, {"ar_AE.UTF-8", "AED"},
};

// What the readers look for, the multi-byte separators and symbols among them.
const char *const kPieces[] = {
    ",", ".", "-", "(", ")", " ", "$", "%", "+", "\xE2\x80\xAF", "\xC2\xA0", "\xE2\x82\xAC",
    "EUR", "USD", "AED", "\xD8\xAF.\xD8\xA5.", "(-", "-)", ",.", "..",
};

// Fields of 16 bytes or fewer are compared and rewritten in one half of the block, longer ones in
// both: each piece a reader looks for (separators, points, signs, parentheses, decorations,
// symbols) put on either side of byte 16, in fields of 14 to 18 bytes, must read as the
// reference readers read it.
TEST(HalfBlock, PiecesOnEitherSideOfByteSixteenReadAsTheReference)
{
    const std::string digits = "123456789012345678";
    for (const LocaleCase &l : kLocales) {
        SCOPED_TRACE(l.locale);
        std::uint64_t handle = monrd::open_locale(l.locale);
        side_by_side().host().set_encoding(monrd::locale_codeset(handle));
        int currency = currency_index(l.currency);
        ASSERT_GE(currency, 0);
        std::vector<Case> cases;
        for (const char *piece : kPieces) {
            std::string p = piece;
            for (std::size_t length = 14; length <= 18; length++) {
                if (p.size() >= length)
                    continue;
                for (std::size_t at = 12; at + p.size() <= length; at++) {
                    std::string field = digits.substr(0, at) + p + digits.substr(0, length - at - p.size());
                    for (int family = 0; family < 2; family++) {
                        for (int32_t d : {0, 2}) {
                            Case c;
                            c.routine = family * kCurrencies + currency;
                            c.field = field;
                            c.w = static_cast<int32_t>(field.size());
                            c.d = d;
                            c.host.locale = handle;
                            cases.push_back(c);
                        }
                    }
                }
            }
        }
        expect_alike(cases);
    }
    side_by_side().host().set_encoding("UTF-8");
}

}  // namespace
