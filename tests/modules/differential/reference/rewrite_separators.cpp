// Thousands separator and decimal point. One of three rewrites applies, chosen by the separator:
// a blank or comma (which zifmcma drops anyway), a separator of two or more bytes (matched whole:
// U+202F, U+00A0 and U+2019 are the usual ones in UTF-8), or a single byte.
#include <string.h>

#include "modules/differential/reference/rewrites.h"
#include "modules/text/text.h"

extern "C" {

// Blank or comma separator: the separators stay for zifmcma to drop, but the decimal point must
// still become ".", or «1 234,50» would read as 123450. A decimal point that begins with the
// separator's own byte cannot be told from it and stays.
static int32_t rewrite_blank_or_comma(char *buffer, int32_t length, unsigned char sep, unsigned char point)
{
    if (point == sep)
        return length;
    for (int32_t i = 0; i < length; i++) {
        if (static_cast<unsigned char>(buffer[i]) == point)
            buffer[i] = '.';
    }
    return length;
}

// A separator of several bytes becomes one ","; the text shrinks by the separator's extra bytes.
// Only a "," turns into "." here, and only when the decimal point begins with ",".
static int32_t rewrite_pairs(char *buffer, int32_t length, const char *sep, int32_t sep_length,
                             unsigned char point)
{
    int32_t in = 0;
    int32_t out = 0;
    while (length - in >= 2) {
        if (buffer[in] == sep[0] && length - in >= sep_length &&
            memcmp(buffer + in, sep, static_cast<size_t>(sep_length)) == 0) {
            buffer[out++] = ',';
            in += sep_length;
            continue;
        }
        char c = buffer[in++];
        buffer[out++] = (c == ',' && point == ',') ? '.' : c;
    }
    // A last lone byte is written as it stands, a "," included.
    if (in < length)
        buffer[out++] = buffer[in];
    return out;
}

// One byte each way; the separator wins where the two begin with the same byte. An empty
// separator or point compares as NUL, which matches only a NUL byte of the field.
static int32_t rewrite_single_bytes(char *buffer, int32_t length, unsigned char sep, unsigned char point)
{
    for (int32_t i = 0; i < length; i++) {
        unsigned char c = static_cast<unsigned char>(buffer[i]);
        if (c == sep)
            buffer[i] = ',';
        else if (c == point)
            buffer[i] = '.';
    }
    return length;
}

int32_t rewrite_separators(char *buffer, int32_t length, const locale_conventions *conventions)
{
    const char *sep = conventions->thousands_sep;
    unsigned char sep0 = static_cast<unsigned char>(sep[0]);
    unsigned char point0 = static_cast<unsigned char>(conventions->decimal_point[0]);
    if (sep0 == ' ' || sep0 == ',')
        return rewrite_blank_or_comma(buffer, length, sep0, point0);
    if (sep0 != 0 && sep[1] != 0)
        return rewrite_pairs(buffer, length, sep, wzstlen(sep), point0);
    return rewrite_single_bytes(buffer, length, sep0, point0);
}

}  // extern "C"
