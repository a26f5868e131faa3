// Symbol removal. Every occurrence goes, as if each search started again at the first byte, so
// an occurrence that a removal brings together goes too: with "US$", «UUS$S$5» becomes «5».
// Before the leftmost occurrence there was none, so after a removal a new one can only start
// where it spans the join: the search resumes there rather than at the first byte.
#include "modules/monetary/rewrites.h"

extern "C" {

// The first occurrence at or after from, or -1.
static int32_t find_symbol(const unsigned char *text, int32_t length, int32_t from,
                           const unsigned char *symbol, int32_t symbol_length)
{
    for (int32_t i = from; i <= length - symbol_length; i++) {
        if (text[i] != symbol[0])
            continue;
        int32_t k = 1;
        while (k < symbol_length && text[i + k] == symbol[k])
            k++;
        if (k == symbol_length)
            return i;
    }
    return -1;
}

int32_t remove_symbol(char *buffer, int32_t length, monetary_symbol symbol)
{
    // An empty symbol would match everywhere and remove nothing.
    if (symbol.length <= 0)
        return length;
    unsigned char *text = reinterpret_cast<unsigned char *>(buffer);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(symbol.bytes);
    int32_t from = 0;
    for (;;) {
        int32_t at = find_symbol(text, length, from, bytes, symbol.length);
        if (at < 0)
            return length;
        // Bytes move left, so a forward copy never reads a byte it has overwritten; the
        // texts are short and a call into memmove would cost more than the move.
        for (int32_t i = at + symbol.length; i < length; i++)
            text[i - symbol.length] = text[i];
        length -= symbol.length;
        from = at - symbol.length + 1 > 0 ? at - symbol.length + 1 : 0;
    }
}

}  // extern "C"
