#include "api/read_modes/single_byte_charsets.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace monrd::detail {
namespace {

// ---------------------------------------------------------------------------------------------
// Names

struct Spelling {
    std::string_view folded;  // upper case, without "-" and "_"
    Charset charset;
};

// glibc's names for the four (its iconv aliases, less the OSF registry numbers), and
// PostgreSQL's WIN1252.
constexpr Spelling kSpellings[] = {
    {"UTF8", Charset::utf8},
    {"ISOIR193", Charset::utf8},
    // ASCII: its bytes are UTF-8's own.
    {"ANSIX3.41968", Charset::utf8},
    {"ANSIX3.41986", Charset::utf8},
    {"ANSIX3.4", Charset::utf8},
    {"ASCII", Charset::utf8},
    {"USASCII", Charset::utf8},
    {"US", Charset::utf8},
    {"ISO646US", Charset::utf8},
    {"ISO646.IRV:1991", Charset::utf8},
    {"ISOIR6", Charset::utf8},
    {"IBM367", Charset::utf8},
    {"CP367", Charset::utf8},
    {"CSASCII", Charset::utf8},

    {"ISO88591", Charset::latin1},
    {"ISO88591:1987", Charset::latin1},
    {"88591", Charset::latin1},
    {"ISOIR100", Charset::latin1},
    {"LATIN1", Charset::latin1},
    {"L1", Charset::latin1},
    {"IBM819", Charset::latin1},
    {"CP819", Charset::latin1},
    {"CSISOLATIN1", Charset::latin1},

    {"ISO885915", Charset::latin9},
    {"ISO885915:1998", Charset::latin9},
    {"ISOIR203", Charset::latin9},
    {"LATIN9", Charset::latin9},

    {"CP1252", Charset::cp1252},
    {"WINDOWS1252", Charset::cp1252},
    {"WIN1252", Charset::cp1252},
    {"MSANSI", Charset::cp1252},
};

constexpr std::size_t kLongestSpelling = [] {
    std::size_t longest = 0;
    for (const Spelling &s : kSpellings)
        longest = s.folded.size() > longest ? s.folded.size() : longest;
    return longest;
}();

// ---------------------------------------------------------------------------------------------
// Tables

// What a charset gives bytes 0x80 to 0xFF where it is not Latin-1 (whose bytes are the code
// points U+0000 to U+00FF themselves).
struct Difference {
    unsigned char byte;
    char32_t code_point;
};

constexpr char32_t kUndefined = 0xFFFD;  // REPLACEMENT CHARACTER

// ISO-8859-15: the euro sign and the letters French and Finnish lacked, in place of ¤ ¦ ¨ ´ ¸ ¼ ½ ¾.
constexpr Difference kLatin9[] = {
    {0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
    {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178},
};

// CP1252: printable characters in place of the C1 controls, five places left undefined.
constexpr Difference kCp1252[] = {
    {0x80, 0x20AC}, {0x81, kUndefined}, {0x82, 0x201A}, {0x83, 0x0192},
    {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020}, {0x87, 0x2021},
    {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039},
    {0x8C, 0x0152}, {0x8D, kUndefined}, {0x8E, 0x017D}, {0x8F, kUndefined},
    {0x90, kUndefined}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C},
    {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
    {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A},
    {0x9C, 0x0153}, {0x9D, kUndefined}, {0x9E, 0x017E}, {0x9F, 0x0178},
};

// One byte's UTF-8: the bytes, then how many of them count. Four bytes, so that the read path
// copies three at once whatever the count.
struct Widened {
    char bytes[kWidenedMax];
    std::uint8_t size;
};

constexpr Widened utf8_of(char32_t c)
{
    auto byte = [](char32_t v) { return static_cast<char>(static_cast<unsigned char>(v)); };
    if (c < 0x800)
        return {{byte(0xC0 | c >> 6), byte(0x80 | (c & 0x3F)), 0}, 2};
    return {{byte(0xE0 | c >> 12), byte(0x80 | (c >> 6 & 0x3F)), byte(0x80 | (c & 0x3F))}, 3};
}

using HighHalf = std::array<Widened, 128>;  // bytes 0x80 to 0xFF

constexpr HighHalf high_half(std::span<const Difference> from_latin1, bool all_undefined = false)
{
    HighHalf table{};
    for (char32_t b = 0x80; b <= 0xFF; ++b)
        table[b - 0x80] = utf8_of(all_undefined ? kUndefined : b);
    for (const Difference &d : from_latin1)
        table[d.byte - 0x80] = utf8_of(d.code_point);
    return table;
}

constexpr HighHalf kLatin1Table = high_half({});
constexpr HighHalf kLatin9Table = high_half(kLatin9);
constexpr HighHalf kCp1252Table = high_half(kCp1252);
constexpr HighHalf kUnknownTable = high_half({}, true);

constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Where in a word loaded from memory its first byte with the high bit set is (bits != 0).
std::size_t first_high_byte(std::uint64_t bits) noexcept
{
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(std::countr_zero(bits)) / 8;
    else
        return static_cast<std::size_t>(std::countl_zero(bits)) / 8;
}

}  // namespace

Charset charset_of(std::string_view encoding) noexcept
{
    char folded[kLongestSpelling];
    std::size_t n = 0;
    for (char c : encoding) {
        if (c == '-' || c == '_')
            continue;
        if (n == kLongestSpelling)
            return Charset::unsupported;
        folded[n++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    std::string_view name(folded, n);
    for (const Spelling &s : kSpellings)
        if (s.folded == name)
            return s.charset;
    return Charset::unsupported;
}

std::size_t widen_to_utf8(Charset c, std::string_view in, char *out) noexcept
{
    const HighHalf *table = c == Charset::latin1   ? &kLatin1Table
                            : c == Charset::latin9 ? &kLatin9Table
                            : c == Charset::cp1252 ? &kCp1252Table
                            : c == Charset::utf8   ? nullptr
                                                   : &kUnknownTable;
    if (table == nullptr) {
        if (!in.empty())
            std::memcpy(out, in.data(), in.size());
        return in.size();
    }

    // Writing ahead stays in the room: before byte i at most 3i bytes are out, so a word of 8
    // stored while 8 bytes are left, or 3 bytes stored for one, end within 3 * in.size().
    const char *p = in.data();
    const std::size_t size = in.size();
    std::size_t i = 0;
    std::size_t w = 0;
    auto widen_byte = [&](unsigned char b) {
        const Widened &widened = (*table)[b - 0x80];
        std::memcpy(out + w, widened.bytes, kWidenedMax);
        w += widened.size;
    };
    // ASCII runs eight bytes at a time: each word is stored whole, and the bytes from its first
    // one above 0x7F on are written over by what they widen to.
    while (size - i >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        std::memcpy(out + w, &word, sizeof word);
        std::uint64_t high = word & kHighBits;
        if (high == 0) {
            i += 8;
            w += 8;
            continue;
        }
        std::size_t ascii = first_high_byte(high);
        i += ascii;
        w += ascii;
        do
            widen_byte(static_cast<unsigned char>(p[i++]));
        while (i < size && static_cast<unsigned char>(p[i]) >= 0x80);
    }
    // The last bytes, fewer than eight.
    for (; i < size; ++i) {
        auto b = static_cast<unsigned char>(p[i]);
        if (b < 0x80)
            out[w++] = static_cast<char>(b);
        else
            widen_byte(b);
    }
    return w;
}

}  // namespace monrd::detail
