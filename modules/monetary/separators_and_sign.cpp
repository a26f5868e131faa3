// Thousands separator, decimal point and sign, in one walk. Each byte is first rewritten as the
// separator asks, then dropped if it is the negative notation; only when no byte was dropped is
// the positive notation looked for, in a second walk that most locales never need (their
// positive sign is empty).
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

namespace {

// The bytes a notation deletes; -1 matches no byte.
struct notation {
    int a, b;
    bool matches(unsigned char c) const { return c == a || c == b; }
    bool empty() const { return a < 0; }
};

notation notation_of(uint8_t sign_posn, const char *sign)
{
    if (sign_posn == 0)
        return {'(', ')'};
    if (sign[0] != 0)
        return {static_cast<unsigned char>(sign[0]), static_cast<unsigned char>(sign[0])};
    return {-1, -1};
}

// Where a walk writes: bytes that are not the notation, counting what it dropped.
struct writer {
    unsigned char *out;
    notation drop;
    int32_t written = 0;
    int32_t dropped = 0;
    bool point = false;

    void put(unsigned char c)
    {
        if (drop.matches(c)) {
            dropped++;
            return;
        }
        point |= c == '.';
        out[written++] = c;
    }
};

void blank_or_comma(const unsigned char *in, int32_t length, unsigned char sep, unsigned char point,
                    writer &w)
{
    if (point == sep) {
        for (int32_t i = 0; i < length; i++)
            w.put(in[i]);
        return;
    }
    for (int32_t i = 0; i < length; i++)
        w.put(in[i] == point ? '.' : in[i]);
}

// The separators are a few bytes: a loop costs less than the call into memcmp.
bool same_bytes(const unsigned char *a, const unsigned char *b, int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        if (a[i] != b[i])
            return false;
    return true;
}

void several_bytes(const unsigned char *in, int32_t length, const unsigned char *sep, unsigned char point,
                   writer &w)
{
    int32_t sep_length = 2;
    while (sep[sep_length] != 0)
        sep_length++;
    unsigned char comma_to = point == ',' ? '.' : ',';
    int32_t i = 0;
    while (length - i >= 2) {
        if (in[i] == sep[0] && length - i >= sep_length && same_bytes(in + i, sep, sep_length)) {
            w.put(',');
            i += sep_length;
            continue;
        }
        unsigned char c = in[i++];
        w.put(c == ',' ? comma_to : c);
    }
    if (i < length)
        w.put(in[i]);
}

void single_bytes(const unsigned char *in, int32_t length, unsigned char sep, unsigned char point, writer &w)
{
    for (int32_t i = 0; i < length; i++) {
        unsigned char c = in[i];
        w.put(c == sep ? ',' : c == point ? '.' : c);
    }
}

}  // namespace

extern "C" {

rewritten_text rewrite_separators_and_sign(char *text, int32_t length, const locale_conventions *conventions)
{
    unsigned char *bytes = reinterpret_cast<unsigned char *>(text);
    const unsigned char *sep = reinterpret_cast<const unsigned char *>(conventions->thousands_sep);
    unsigned char point = static_cast<unsigned char>(conventions->decimal_point[0]);

    // In place: a walk never writes past the byte it has read.
    writer w{bytes, notation_of(conventions->n_sign_posn, conventions->negative_sign)};
    if (sep[0] == ' ' || sep[0] == ',')
        blank_or_comma(bytes, length, sep[0], point, w);
    else if (sep[0] != 0 && sep[1] != 0)
        several_bytes(bytes, length, sep, point, w);
    else
        single_bytes(bytes, length, sep[0], point, w);

    if (w.dropped > 0) {
        text[-1] = '-';
        return {text - 1, w.written + 1, w.point};
    }

    notation positive = notation_of(conventions->p_sign_posn, conventions->positive_sign);
    if (positive.empty())
        return {text, w.written, w.point};
    writer p{bytes, positive};
    for (int32_t i = 0; i < w.written; i++)
        p.put(bytes[i]);
    return {text, p.written, p.point};
}

}  // extern "C"
