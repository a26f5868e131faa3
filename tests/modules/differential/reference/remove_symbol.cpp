// Symbol removal. Each search starts again at the first byte, so an occurrence that a removal
// brings together goes too: with "US$", «UUS$S$5» becomes «5».
#include "modules/differential/reference/rewrites.h"
#include "modules/text/text.h"

extern "C" {

int32_t remove_symbol(char *buffer, int32_t length, monetary_symbol symbol)
{
    // An empty symbol would match everywhere and remove nothing.
    if (symbol.length <= 0)
        return length;
    for (;;) {
        int32_t at = wzstndx(buffer, length, symbol.bytes, symbol.length);
        if (at < 0)
            return length;
        int32_t after = at + symbol.length;
        // Bytes move left, so a forward copy never reads a byte it has overwritten; the
        // texts are short and a call into memmove would cost more than the move.
        for (int32_t i = after; i < length; i++)
            buffer[i - symbol.length] = buffer[i];
        length -= symbol.length;
    }
}

}  // extern "C"
