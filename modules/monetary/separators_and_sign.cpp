// Thousands separator, decimal point and sign. Each byte is first rewritten as the separator
// asks, then dropped if it is the negative notation; only when no byte was dropped is the
// positive notation looked for. The one-byte rewrites and the notations are done for the whole
// field at once (byte_blocks.h), and a separator of several bytes is found whole by one mask per byte. No
// byte moves here: what goes is handed on as a mask, and zifmcma's reader moves the field once,
// for its own decorations and these together.
//
// One of three separator rewrites applies, chosen by the separator:
// - a blank or comma (which zifmcma drops anyway): the separators stay, but the decimal point
//   must still become ".", or «1 234,50» would read as 123450. A decimal point that begins with
//   the separator's own byte cannot be told from it and stays.
// - a separator of two or more bytes (U+202F, U+00A0 and U+2019 in UTF-8): matched whole, it
//   becomes one ","; only a "," turns into ".", and only when the decimal point begins with ",".
//   A last lone byte is written as it stands, a "," included.
// - a single byte each way; the separator wins where the two begin with the same byte. An empty
//   separator or point compares as NUL, which matches only a NUL byte of the field.
//
// The sign notation is parentheses when its sign position is 0, else the sign's first byte,
// deleted wherever it stands. Finding the negative one makes the amount negative, written as one
// leading "-".
#include "modules/monetary/rewrites.h"
#include "modules/text/byte_blocks.h"

namespace {

// Where a sign notation stands: parentheses when its sign position is 0, else the sign's first
// byte; nowhere for an empty sign.
uint32_t notation_bytes(byte_block block, uint8_t sign_posn, const char *sign, int wide)
{
    static const unsigned char parentheses[] = {'(', ')'};
    if (sign_posn == 0)
        return field_bytes_in(block, parentheses, 2, wide);
    if (sign[0] != 0)
        return field_bytes_equal(block, static_cast<unsigned char>(sign[0]), wide);
    return 0;
}

// Where a separator of two or more bytes stands whole: the places of its first byte, each kept
// only where every later byte stands as far on as it does in the separator, one mask per byte for
// the whole field rather than a walk per place. Sets *sep_length and the bits of the bytes after
// each place in *tails; a separator longer than a block stands nowhere. Two and three bytes (every
// separator of one character) have shifts of their own.
uint32_t whole_separators(byte_block block, const unsigned char *sep, int32_t *sep_length, uint32_t *tails, int wide)
{
    uint32_t at = field_bytes_equal(block, sep[0], wide) & field_bytes_equal(block, sep[1], wide) >> 1;
    if (sep[2] == 0) {
        *sep_length = 2;
        *tails = at << 1;
        return at;
    }
    at &= field_bytes_equal(block, sep[2], wide) >> 2;
    if (sep[3] == 0) {
        *sep_length = 3;
        *tails = at << 1 | at << 2;
        return at;
    }
    int32_t k = 3;
    for (; sep[k] != 0 && k < BYTE_BLOCK; k++)
        at &= field_bytes_equal(block, sep[k], wide) >> k;
    if (sep[k] != 0)
        at = 0;
    *sep_length = k;
    *tails = 0;
    for (int32_t j = 1; j < k; j++)
        *tails |= at << j;
    return at;
}

// A separator that can overlap itself ("aa"): of the places it stands whole, matched from the
// left, each match ending where the next may begin. Sets the bit of each match's first byte in
// starts and returns the bits of the bytes after it, which go.
uint32_t overlapping_separators(uint32_t whole, int32_t sep_length, uint32_t *starts)
{
    uint32_t rest = first_bytes(sep_length - 1);
    uint32_t gone = 0;
    *starts = 0;
    for (; whole != 0; whole &= whole - 1) {
        int32_t i = __builtin_ctz(whole);
        if (gone >> i & 1)
            continue;
        *starts |= UINT32_C(1) << i;
        gone |= rest << (i + 1);
    }
    return gone;
}

// The rewrites for a field of more than 16 bytes (wide) or of 16 at most.
[[gnu::always_inline]] inline rewritten_field rewrite_field(char *text, int32_t length,
                                                            const locale_conventions *conventions, byte_block block,
                                                            int wide)
{
    unsigned char *bytes = reinterpret_cast<unsigned char *>(text);
    const unsigned char *sep = reinterpret_cast<const unsigned char *>(conventions->thousands_sep);
    unsigned char point = static_cast<unsigned char>(conventions->decimal_point[0]);
    uint32_t field = first_bytes_within(length);

    // The rewrites are done in registers on the whole field; the bytes that go (a separator's
    // bytes after its first, a sign notation) are removed in one move at the end.
    uint32_t gone = 0;
    if (sep[0] == ' ' || sep[0] == ',') {
        if (point != sep[0])
            block = field_replace_bytes(block, point, '.', wide);
    } else if (sep[0] != 0 && sep[1] != 0) {
        int32_t sep_length;
        uint32_t whole = whole_separators(block, sep, &sep_length, &gone, wide);
        // A place too near the end to hold the whole separator has a tail outside the field.
        uint32_t starts = whole & first_bytes(length - sep_length + 1);
        if ((starts & gone) != 0 || (whole & ~starts) != 0)
            gone = overlapping_separators(starts, sep_length, &starts);
        // Not the last byte: the walk this mirrors writes a last lone byte as it stands.
        uint32_t all_commas = point == ',' ? field_bytes_equal(block, ',', wide) & field : 0;
        uint32_t commas = all_commas & first_bytes(length - 1) & ~gone;
        uint32_t firsts = field_bytes_equal(block, sep[0], wide) & field;
        if (commas == all_commas && starts == firsts) {
            // Every "," and every first byte of the field is rewritten: whole-block replacements,
            // both chosen on the bytes as they stood (the bytes after the field are nobody's).
            byte_block to_comma = field_where_equal(block, sep[0], wide);
            if (point == ',')
                block = field_replace_bytes(block, ',', '.', wide);
            block = field_put_where(block, to_comma, ',', wide);
        } else {
            for (; commas != 0; commas &= commas - 1)
                bytes[__builtin_ctz(commas)] = '.';
            for (uint32_t m = starts; m != 0; m &= m - 1)
                bytes[__builtin_ctz(m)] = ',';
            block = load_block(bytes);
        }
    } else {
        // The separator wins where the two are the same byte.
        byte_block separators = field_where_equal(block, sep[0], wide);
        block = field_put_where(field_replace_bytes(block, point, '.', wide), separators, ',', wide);
    }
    store_block(bytes, block);

    uint32_t left = field & ~gone;
    uint32_t points = field_bytes_equal(block, '.', wide) & left;
    uint32_t negative = notation_bytes(block, conventions->n_sign_posn, conventions->negative_sign, wide) & left;
    if (negative != 0) {
        uint32_t keep = left & ~negative;
        return {block, keep, 1, 1 + count_bits(keep), (points & ~negative) != 0};
    }
    uint32_t positive = notation_bytes(block, conventions->p_sign_posn, conventions->positive_sign, wide) & left;
    if ((gone | positive) == 0)
        return {block, field, 0, length, points != 0};
    uint32_t keep = left & ~positive;
    return {block, keep, 0, count_bits(keep), (points & ~positive) != 0};
}

}  // namespace

extern "C" {

rewritten_field rewrite_separators_and_sign(char *text, int32_t length, const locale_conventions *conventions,
                                            byte_block block)
{
    if (length > BYTE_BLOCK / 2)
        return rewrite_field(text, length, conventions, block, 1);
    return rewrite_field(text, length, conventions, block, 0);
}

}  // extern "C"
