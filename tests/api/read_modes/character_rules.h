// The character rules of guarded reads, as docs/read-modes.md lists them: marks dropped before
// anything else, every space a blank, dashes "-", apostrophes "'", digits of any script those
// digits. The generator draws from these lists; the reference applies them to the pieces.
#pragma once

#include <string>
#include <string_view>

#include "utf8_text.h"

namespace monrd::property {

inline constexpr char32_t kBlanks[] = {U' ',    U'\t',   0x00A0, 0x1680, 0x2000, 0x2001, 0x2002,
                                       0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009,
                                       0x200A, 0x202F, 0x205F, 0x3000};
inline constexpr char32_t kMarks[] = {0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D,
                                      0x202E, 0x2060, 0x2066, 0x2067, 0x2068, 0x2069, 0x061C, 0xFEFF};
inline constexpr char32_t kDashes[] = {U'-',   0x2010, 0x2011, 0x2012, 0x2013, 0x2014,
                                       0x2015, 0x2212, 0xFE58, 0xFE63, 0xFF0D};
inline constexpr char32_t kApostrophes[] = {U'\'', 0x2019, 0x02BC, 0xFF07};
inline constexpr char32_t kArabicPoint = 0x066B;  // a decimal point in every mode
inline constexpr char32_t kArabicGroup = 0x066C;  // a group separator in every mode

struct DigitScript {
    const char *name;
    char32_t zero;
};
inline constexpr DigitScript kDigitScripts[] = {
    {"ASCII", U'0'},     {"Arabic-Indic", 0x0660}, {"Extended Arabic-Indic", 0x06F0},
    {"Devanagari", 0x0966}, {"Bengali", 0x09E6},   {"Tamil", 0x0BE6},
    {"Thai", 0x0E50},    {"fullwidth", 0xFF10},
};

template <std::size_t N>
constexpr bool among(char32_t c, const char32_t (&list)[N])
{
    for (char32_t x : list)
        if (x == c)
            return true;
    return false;
}

inline bool is_mark(char32_t c) { return among(c, kMarks); }
inline bool is_blank(char32_t c) { return among(c, kBlanks); }

// The digit a character stands for, or -1.
inline int digit_value(char32_t c)
{
    for (const DigitScript &s : kDigitScripts)
        if (c >= s.zero && c <= s.zero + 9)
            return static_cast<int>(c - s.zero);
    return -1;
}

// A character after the rules: ' ' for a blank, '-' for a dash, '\'' for an apostrophe, an
// ASCII digit for a digit, 0 for a mark (dropped), else itself.
inline char32_t normal_character(char32_t c)
{
    if (is_mark(c))
        return 0;
    if (is_blank(c))
        return U' ';
    if (among(c, kDashes))
        return U'-';
    if (among(c, kApostrophes))
        return U'\'';
    if (int d = digit_value(c); d >= 0)
        return static_cast<char32_t>(U'0' + d);
    return c;
}

// A text after the rules, marks dropped.
inline std::u32string normal_text(std::string_view text)
{
    std::u32string out;
    for (char32_t c : code_points(text))
        if (char32_t n = normal_character(c))
            out.push_back(n);
    return out;
}

}  // namespace monrd::property
