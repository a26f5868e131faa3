// Widening ISO-8859-1, ISO-8859-15 and CP1252 to UTF-8, checked byte by byte against glibc's
// iconv, and the encoding names each charset is known by.
#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "api/read_modes/single_byte_charsets.h"

namespace {

using monrd::detail::Charset;
using monrd::detail::charset_of;
using monrd::detail::kWidenedMax;

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::string widen(Charset c, std::string_view in)
{
    // Exactly the room the function asks for, so that a write past it shows under ASan.
    std::vector<char> out(kWidenedMax * in.size());
    std::size_t n = monrd::detail::widen_to_utf8(c, in, out.data());
    EXPECT_LE(n, out.size());
    return std::string(out.data(), n);
}

// iconv's UTF-8 for text in the charset iconv calls name; nothing when it refuses a byte.
std::optional<std::string> iconv_utf8(const char *name, std::string_view text)
{
    iconv_t cd = iconv_open("UTF-8", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv does not know " << name;
        return std::nullopt;
    }
    std::string in(text);
    std::string out(4 * text.size() + 4, '\0');
    char *from = in.data();
    char *to = out.data();
    std::size_t from_left = in.size();
    std::size_t to_left = out.size();
    std::size_t done = iconv(cd, &from, &from_left, &to, &to_left);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - to_left);
    return out;
}

struct SingleByte {
    Charset charset;
    const char *iconv_name;
};
const SingleByte kSingleByte[] = {
    {Charset::latin1, "ISO-8859-1"},
    {Charset::latin9, "ISO-8859-15"},
    {Charset::cp1252, "CP1252"},
};

// What each byte must become: iconv's UTF-8, or U+FFFD where iconv says the charset has none.
std::vector<std::string> expected_bytes(const char *iconv_name)
{
    std::vector<std::string> expected(256);
    for (int b = 0; b < 256; ++b) {
        std::optional<std::string> utf8 = iconv_utf8(iconv_name, std::string(1, static_cast<char>(b)));
        expected[b] = utf8 ? *utf8 : kReplacement;
    }
    return expected;
}

TEST(SingleByteCharsets, EveryByteWidensAsIconvConvertsIt)
{
    for (const SingleByte &s : kSingleByte) {
        SCOPED_TRACE(s.iconv_name);
        std::vector<std::string> expected = expected_bytes(s.iconv_name);
        std::string all;
        std::string all_expected;
        for (int b = 0; b < 256; ++b) {
            std::string byte(1, static_cast<char>(b));
            EXPECT_EQ(widen(s.charset, byte), expected[b]) << "byte " << b;
            all += byte;
            all_expected += expected[b];
        }
        // The same bytes as one text: ASCII runs, then a half of bytes that all widen.
        EXPECT_EQ(widen(s.charset, all), all_expected);
    }
}

TEST(SingleByteCharsets, OnlyCp1252LeavesBytesUndefined)
{
    // The five holes of CP1252 become U+FFFD; Latin-1 and Latin-9 define all 256 bytes.
    const std::string holes = "\x81\x8D\x8F\x90\x9D";
    EXPECT_EQ(widen(Charset::cp1252, holes), kReplacement + kReplacement + kReplacement +
                                                 kReplacement + kReplacement);
    for (char b : holes) {
        EXPECT_FALSE(iconv_utf8("CP1252", std::string(1, b))) << "iconv defines " << +b;
        EXPECT_EQ(widen(Charset::latin1, std::string(1, b)).size(), 2u);
        EXPECT_EQ(widen(Charset::latin9, std::string(1, b)).size(), 2u);
    }
}

TEST(SingleByteCharsets, AmountsWidenToTheirUtf8)
{
    struct Case {
        Charset charset;
        std::string_view in;
        std::string_view utf8;
    };
    const Case cases[] = {
        {Charset::latin9, "1.234,56 \xA4", "1.234,56 €"},
        {Charset::latin9, "1\xA0" "234,56 \xA4", "1\u00A0234,56 €"},
        {Charset::latin1, "1\xA0" "234,56 EUR", "1\u00A0234,56 EUR"},
        {Charset::latin1, "\xA3" "12.50", "£12.50"},
        {Charset::latin1, "1.234,56 \xA4", "1.234,56 ¤"},  // the currency sign, not the euro
        {Charset::cp1252, "1.234,56 \x80", "1.234,56 €"},
        {Charset::cp1252, "\x96" "12,50 \x80", "\u201312,50 €"},  // an en dash before the amount
        {Charset::cp1252, "1\x92" "234.50", "1\u2019234.50"},     // a typographic apostrophe
        {Charset::latin9, "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(widen(c.charset, c.in), c.utf8) << c.in;
}

TEST(SingleByteCharsets, MixedTextsWidenAsTheirBytesDo)
{
    // High bytes at every place of every word, in texts of every length up to a prepared field's
    // worth: the eight-byte ASCII runs meet the byte path everywhere.
    std::mt19937 random(20240613);
    for (const SingleByte &s : kSingleByte) {
        SCOPED_TRACE(s.iconv_name);
        std::vector<std::string> expected = expected_bytes(s.iconv_name);
        for (std::size_t size = 0; size <= 130; ++size) {
            for (int round = 0; round < 8; ++round) {
                std::string text;
                std::string utf8;
                for (std::size_t i = 0; i < size; ++i) {
                    // Mostly ASCII, as amounts are, with one high byte in eight on average.
                    auto b = static_cast<unsigned char>(random() % 8 == 0 ? 0x80 + random() % 128
                                                                          : 0x20 + random() % 95);
                    text += static_cast<char>(b);
                    utf8 += expected[b];
                }
                ASSERT_EQ(widen(s.charset, text), utf8) << "size " << size;
            }
        }
    }
}

TEST(SingleByteCharsets, Utf8IsCopiedAndUnsupportedHighBytesMeanNothing)
{
    const std::string utf8 = "1\u00A0234,56 € and more than eight bytes";
    EXPECT_EQ(widen(Charset::utf8, utf8), utf8);
    // Text in a charset the guard does not know keeps its ASCII; nothing else may look like a
    // character it is not.
    EXPECT_EQ(widen(Charset::unsupported, "1\x9A" "234,56 \xA4"), "1" + kReplacement + "234,56 " + kReplacement);
    EXPECT_EQ(widen(Charset::unsupported, "12.50 EUR"), "12.50 EUR");
}

// ---------------------------------------------------------------------------------------------
// Names

struct Spelling {
    const char *name;
    Charset charset;
    bool iconv_knows = true;  // PostgreSQL's WIN1252 is a name of its own
};

const Spelling kSpellings[] = {
    // UTF-8, and ASCII, whose bytes are UTF-8's
    {"UTF-8", Charset::utf8}, {"utf8", Charset::utf8},
    {"Utf_8", Charset::utf8, false},  // the host takes it as UTF-8 without asking iconv
    {"ISO-IR-193", Charset::utf8},
    {"ANSI_X3.4-1968", Charset::utf8}, {"ANSI_X3.4-1986", Charset::utf8},
    {"ASCII", Charset::utf8}, {"US-ASCII", Charset::utf8}, {"us-ascii", Charset::utf8},
    {"ISO646-US", Charset::utf8}, {"ISO_646.IRV:1991", Charset::utf8}, {"CP367", Charset::utf8},
    // Latin-1
    {"ISO-8859-1", Charset::latin1}, {"ISO_8859-1", Charset::latin1}, {"iso88591", Charset::latin1},
    {"ISO8859-1", Charset::latin1}, {"ISO_8859-1:1987", Charset::latin1}, {"LATIN1", Charset::latin1},
    {"latin1", Charset::latin1}, {"L1", Charset::latin1}, {"ISO-IR-100", Charset::latin1},
    {"IBM819", Charset::latin1}, {"CP819", Charset::latin1}, {"CSISOLATIN1", Charset::latin1},
    // Latin-9
    {"ISO-8859-15", Charset::latin9}, {"ISO_8859-15", Charset::latin9}, {"iso885915", Charset::latin9},
    {"ISO8859-15", Charset::latin9}, {"ISO_8859-15:1998", Charset::latin9}, {"LATIN9", Charset::latin9},
    {"Latin-9", Charset::latin9}, {"ISO-IR-203", Charset::latin9},
    // CP1252
    {"CP1252", Charset::cp1252}, {"cp1252", Charset::cp1252}, {"WINDOWS-1252", Charset::cp1252},
    {"windows-1252", Charset::cp1252}, {"MS-ANSI", Charset::cp1252},
    {"WIN1252", Charset::cp1252, false},
    // other charsets, and names that are not quite one of the four
    {"KOI8-R", Charset::unsupported}, {"ISO-8859-2", Charset::unsupported},
    {"LATIN2", Charset::unsupported}, {"ISO-8859-5", Charset::unsupported},
    {"CP1251", Charset::unsupported}, {"EUC-JP", Charset::unsupported},
    {"UTF-16", Charset::unsupported}, {"UTF-16LE", Charset::unsupported},
    {"LATIN10", Charset::unsupported}, {"ISO-8859-16", Charset::unsupported},
    {"", Charset::unsupported, false}, {"UTF", Charset::unsupported, false},
    {"ISO-8859-150", Charset::unsupported, false}, {"CP12520", Charset::unsupported, false},
    {"UTF-8 ", Charset::unsupported, false}, {"UTF-8//TRANSLIT", Charset::unsupported, false},
};

TEST(SingleByteCharsets, EncodingNamesAsTheyAreSpelled)
{
    for (const Spelling &s : kSpellings)
        EXPECT_EQ(charset_of(s.name), s.charset) << '"' << s.name << '"';
    EXPECT_EQ(charset_of(std::string_view("UTF-8\0", 6)), Charset::unsupported);
    EXPECT_EQ(charset_of(std::string(100000, 'A')), Charset::unsupported);
}

TEST(SingleByteCharsets, EveryNameIconvKnowsConvertsAsItsCharset)
{
    // A name means to iconv what it means here: the single-byte ones convert bytes 0x80 to 0xFF
    // as their charset widens them; the UTF-8 and ASCII ones leave nothing to widen.
    std::string high;
    for (int b = 0x80; b < 0x100; ++b)
        high += static_cast<char>(b);
    for (const Spelling &s : kSpellings) {
        if (!s.iconv_knows)
            continue;
        SCOPED_TRACE(s.name);
        iconv_t cd = iconv_open("UTF-8", s.name);
        if (s.charset == Charset::unsupported) {
            // Other charsets iconv knows, so the host would take them: the guard must not.
            EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
            if (cd != reinterpret_cast<iconv_t>(-1))
                iconv_close(cd);
            continue;
        }
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
        iconv_close(cd);
        if (s.charset == Charset::utf8) {
            std::optional<std::string> euro = iconv_utf8(s.name, "\xE2\x82\xAC");
            EXPECT_TRUE(!euro || *euro == "\xE2\x82\xAC");  // UTF-8 as it is, or no such bytes
            EXPECT_EQ(iconv_utf8(s.name, "1,234.56 USD"), "1,234.56 USD");
            continue;
        }
        std::string expected;
        for (char b : high)
            expected += iconv_utf8(s.name, std::string(1, b)).value_or(kReplacement);
        EXPECT_EQ(widen(s.charset, high), expected);
    }
}

}  // namespace
