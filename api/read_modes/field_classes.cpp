#include "api/read_modes/field_classes.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "api/read_modes/byte_scan.h"

namespace monrd::detail {

char class_byte(const CodePoint &cp) noexcept
{
    switch (cp.kind) {
    case CharClass::space: return ' ';
    case CharClass::dash: return '-';
    case CharClass::apostrophe: return '\'';
    case CharClass::digit: return static_cast<char>('0' + cp.digit);
    case CharClass::arabic_point: return kArabicPoint;
    case CharClass::arabic_group: return kArabicGroup;
    default: return 0;
    }
}

namespace {

// One character of step 1 at in (size bytes readable), written at out; returns the bytes
// taken from in and adds what it wrote to n.
[[gnu::always_inline]] inline std::size_t take_character(const char *in, std::size_t size, char *out,
                                                          std::size_t &n)
{
    auto byte = static_cast<unsigned char>(*in);
    if (byte < 0x80) {
        // ASCII: a tab is a blank; any other control byte is no part of an amount, and must
        // not pass for a byte step 1 or step 2 write.
        out[n++] = byte == '\t' ? ' ' : byte < 0x20 ? kNoAmountByte : static_cast<char>(byte);
        return 1;
    }
    CodePoint cp = next_code_point(in, size);
    if (cp.kind != CharClass::mark) {
        char b = class_byte(cp);
        if (b != 0) {
            out[n++] = b;
        } else {
            move_bytes(out + n, in, cp.size);
            n += cp.size;
        }
    }
    return cp.size;
}

}  // namespace

std::size_t classify_text(std::string_view text, char *out) noexcept
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x80) {
            out[n++] = c;
            ++i;
            continue;
        }
        i += take_character(text.data() + i, text.size() - i, out, n);
    }
    return n;
}

// The field is copied whole, and only the places of the bytes step 1 changes (outside ASCII,
// controls), found sixteen bytes at a time, are taken character by character; the ASCII between
// them moves down by what the characters before saved.
std::size_t classify_field(std::string_view field, char *out) noexcept
{
    std::size_t size = field.size();
    move_bytes(out, field.data(), size);
    std::memset(out + size, ' ', kScanBlock);  // no unusual byte past the field
    std::size_t n = 0, i = 0;  // written up to n, read up to i
    for (std::size_t block = 0; block < size; block += kScanBlock) {
        std::uint32_t mask = unusual_bytes(out + block);
        while (mask != 0) {
            std::size_t at = block + static_cast<std::size_t>(std::countr_zero(mask));
            mask &= mask - 1;
            if (at < i)
                continue;  // inside a character already taken
            if (n != i)
                move_bytes(out + n, out + i, at - i);
            n += at - i;
            i = at;
            i += take_character(out + i, size - i, out, n);
        }
    }
    if (n != i)
        move_bytes(out + n, out + i, size - i);
    return n + (size - i);
}

std::size_t end_before_blank_tail(std::string_view field, std::size_t kept, Charset charset) noexcept
{
    std::size_t start = kept < field.size() ? kept : field.size();
    if (charset != Charset::utf8) {
        // One byte a character; the no-break space is the one blank outside ASCII.
        for (std::size_t i = start; i < field.size(); ++i) {
            auto byte = static_cast<unsigned char>(field[i]);
            if (byte != ' ' && byte != '\t' && !(byte == 0xA0 && charset != Charset::unsupported))
                return std::string_view::npos;
        }
        return start;
    }
    while (start > 0 && (static_cast<unsigned char>(field[start]) & 0xC0) == 0x80)
        --start;  // back to the character's first byte
    for (std::size_t i = start; i < field.size();) {
        CodePoint cp = next_code_point(field.data() + i, field.size() - i);
        if (cp.kind != CharClass::space && cp.kind != CharClass::mark)
            return std::string_view::npos;
        i += cp.size;
    }
    return start;
}

}  // namespace monrd::detail
