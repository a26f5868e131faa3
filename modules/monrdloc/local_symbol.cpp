// Building the local symbol. Escapes are seven bytes, "<U", four hexadecimal digits, ">"; a digit
// is a byte that the host's character table maps onto one of the 16 bytes of hex. Every other
// byte, including the rest of a malformed escape, is copied as it stands.
#include "modules/monrdloc/local_symbol.h"

#include <string.h>

#include "modules/binding/host_access.h"
#include "modules/text/text.h"

extern "C" {

// The value of each of the 16 bytes of hex ("0" to "9", "A" to "F"), -1 for every other byte:
// one load per digit where a search of the 16 would cost a loop.
struct hex_values {
    int8_t of[256];
};

static constexpr hex_values make_hex_values()
{
    hex_values table = {};
    for (int c = 0; c < 256; c++)
        table.of[c] = -1;
    for (int k = 0; k < 10; k++)
        table.of['0' + k] = static_cast<int8_t>(k);
    for (int k = 0; k < 6; k++)
        table.of['A' + k] = static_cast<int8_t>(10 + k);
    return table;
}

static constexpr hex_values hex = make_hex_values();

// The code point of a well-formed escape at text, or -1. Bytes are looked at only as far as the
// test needs them, and never past the text's NUL (which is no digit, whatever the table says).
static int32_t escape_at(const unsigned char *text, const unsigned char *chartab)
{
    if (text[0] != '<' || text[1] != 'U')
        return -1;
    int32_t value = 0;
    for (int i = 2; i < 6; i++) {
        if (text[i] == 0)
            return -1;
        int32_t digit = hex.of[chartab[text[i]]];
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return text[6] == '>' ? value : -1;
}

// The fallback: the three-letter code in place of the whole symbol.
static monetary_symbol code_instead(const lconv_row *row, char *buffer)
{
    int32_t length = wzstlen(row->int_curr_symbol);
    memcpy(buffer, row->int_curr_symbol, static_cast<size_t>(length));
    return {buffer, length};
}

monetary_symbol local_symbol(const lconv_row *row, char *buffer)
{
    const unsigned char *chartab = host_chartab();
    const unsigned char *text = reinterpret_cast<const unsigned char *>(row->currency_symbol);
    int32_t built = 0;
    while (*text != 0) {
        int32_t code_point = escape_at(text, chartab);
        if (code_point >= 0) {
            int64_t room = MONETARY_BUFFER - built;
            // A failed transcode, or a count the room cannot hold, ends the walk. A success with
            // no bytes written is still a success: the symbol goes on without them.
            if (room <= 0 || host_transcode(static_cast<uint16_t>(code_point), buffer + built, &room) != 0)
                return code_instead(row, buffer);
            if (room < 0 || room > MONETARY_BUFFER - built)
                return code_instead(row, buffer);
            built += static_cast<int32_t>(room);
            text += 7;
            continue;
        }
        // A symbol that would not fit is no symbol: the code stands in for it.
        if (built >= MONETARY_BUFFER)
            return code_instead(row, buffer);
        buffer[built++] = static_cast<char>(*text++);
    }
    return {buffer, built};
}

}  // extern "C"
