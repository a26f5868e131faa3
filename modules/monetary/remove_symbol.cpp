// Symbol removal. Every occurrence goes, as if each search started again at the first byte, so
// an occurrence that a removal brings together goes too: with "US$", «UUS$S$5» becomes «5».
// Before the leftmost occurrence there was none, so after a removal a new one can only start
// where it spans the join: the search resumes there rather than at the first byte. Where the
// symbol's first byte stands is found for the whole field at once.
#include "modules/monetary/rewrites.h"
#include "modules/text/byte_blocks.h"

extern "C" {

int32_t remove_symbol(char *buffer, int32_t length, monetary_symbol symbol, byte_block *block)
{
    // An empty symbol would match everywhere and remove nothing.
    if (symbol.length <= 0)
        return length;
    unsigned char *text = reinterpret_cast<unsigned char *>(buffer);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(symbol.bytes);
    // Where the symbol's first byte stands, kept up to date as bytes move: the field is loaded
    // once, and never again after a move (a load of bytes just stored at another offset waits).
    uint32_t firsts = bytes_equal(*block, bytes[0]) & first_bytes_within(length);
    int32_t from = 0;
    bool moved = false;
    while (length >= symbol.length) {
        // Starts that leave room for the whole symbol, from `from` on.
        uint32_t starts = firsts & first_bytes(length - symbol.length + 1) & ~first_bytes(from);
        int32_t at = -1;
        for (; starts != 0; starts &= starts - 1) {
            int32_t i = __builtin_ctz(starts);
            int32_t k = 1;
            while (k < symbol.length && text[i + k] == bytes[k])
                k++;
            if (k == symbol.length) {
                at = i;
                break;
            }
        }
        if (at < 0)
            break;
        // The rest moves left as one block: it is loaded whole before any byte is stored.
        store_block(text + at, load_block(text + at + symbol.length));
        // A symbol of a whole block leaves no bytes after it, and a shift of 32 bits is undefined.
        uint32_t before = first_bytes_within(at);
        uint32_t after = symbol.length < BYTE_BLOCK ? firsts >> symbol.length : 0u;
        firsts = (firsts & before) | (after & ~before);
        length -= symbol.length;
        from = at - symbol.length + 1 > 0 ? at - symbol.length + 1 : 0;
        moved = true;
    }
    if (moved)
        *block = load_block(text);
    return length;
}

}  // extern "C"
