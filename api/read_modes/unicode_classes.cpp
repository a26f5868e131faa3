/*
 * Decodes UTF-8 one code point at a time and sorts each into the classes an amount's reader tells
 * apart. next_code_point works out the value and the bytes taken, then hands the value to
 * classify, which also gives a digit its worth. A sequence that is cut short or broken comes back
 * as a single byte of class other, so a caller stepping by size always moves on.
 */
#include "api/read_modes/unicode_classes.h"

namespace monrd::detail {
namespace {

// Zero digits of the scripts whose digits run from zero to nine in one block.
constexpr char32_t kZeroDigits[] = {
    0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66,
    0x0CE6, 0x0D66, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10,
};

// Writes digit only when it returns CharClass::digit; for the other classes the caller's value
// stays as it was.
CharClass classify(char32_t c, std::uint8_t &digit)
{
    if (c >= '0' && c <= '9') {
        digit = static_cast<std::uint8_t>(c - '0');
        return CharClass::digit;
    }
    // The ASCII hyphen, line breaks and '.' or ',' all come out as other, so callers tell them
    // apart by value.
    if (c < 0x80)
        return c == ' ' || c == '\t' ? CharClass::space
               : c == '\''           ? CharClass::apostrophe
                                     : CharClass::other;
    switch (c) {
    case 0x061C: case 0x200B: case 0x200C: case 0x200D: case 0x200E: case 0x200F:
    case 0x202A: case 0x202B: case 0x202C: case 0x202D: case 0x202E: case 0x2060:
    case 0x2066: case 0x2067: case 0x2068: case 0x2069: case 0xFEFF:
        return CharClass::mark;
    case 0x00A0: case 0x1680: case 0x202F: case 0x205F: case 0x3000:
        return CharClass::space;
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015:
    case 0x2212: case 0xFE58: case 0xFE63: case 0xFF0D:
        return CharClass::dash;
    case 0x2019: case 0x02BC: case 0xFF07:
        return CharClass::apostrophe;
    case 0x066B:
        return CharClass::arabic_point;
    case 0x066C:
        return CharClass::arabic_group;
    default:
        break;
    }
    if (c >= 0x2000 && c <= 0x200A)
        return CharClass::space;
    // A script added to kZeroDigits between these bounds would never be reached unless this
    // shortcut changes too.
    if (c > 0x1819 && c < 0xFF10)
        return CharClass::other;  // no digits between the Mongolian and the fullwidth ones
    for (char32_t zero : kZeroDigits) {
        if (c < zero)
            break;  // the table is in ascending order
        // U+06F3 is past 0x0660 + 9, then falls within 0x06F0 + 9 and gives 3.
        if (c <= zero + 9) {
            digit = static_cast<std::uint8_t>(c - zero);
            return CharClass::digit;
        }
    }
    return CharClass::other;
}

}  // namespace

CodePoint next_code_point(const char *text, std::size_t size) noexcept
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    CodePoint cp;
    unsigned char lead = byte(0);
    // The count of bytes after the lead, with 4 for a byte that can start no sequence: 0x80 to
    // 0xC1, or 0xF5 and above.
    std::size_t need = lead < 0x80 ? 0 : lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2
                     : lead >= 0xF0 && lead < 0xF5 ? 3 : 4;
    // need >= size means the text ends inside the sequence, so the loop below never reads past it.
    if (need == 0 || need == 4 || need >= size) {
        // ASCII, or a byte that starts no complete sequence: taken as it is.
        cp.value = lead;
        // A lone byte 0xA0 stays other here, although U+00A0 is a space.
        cp.kind = need == 0 ? classify(lead, cp.digit) : CharClass::other;
        return cp;
    }
    char32_t value = need == 1 ? lead & 0x1F : need == 2 ? lead & 0x0F : lead & 0x07;
    for (std::size_t i = 1; i <= need; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            // size keeps its default of 1, so the next call starts at the byte after the lead and
            // no valid character there is swallowed.
            cp.value = lead;
            return cp;
        }
        // For E2 82 AC the value goes 0x2, 0x82, 0x20AC, and size becomes 3.
        value = (value << 6) | (byte(i) & 0x3F);
    }
    cp.value = value;
    cp.size = static_cast<std::uint8_t>(need + 1);
    cp.kind = classify(value, cp.digit);
    return cp;
}

}  // namespace monrd::detail
