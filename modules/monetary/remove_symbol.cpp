// Symbol removal. Every occurrence goes, as if each search started again at the first byte, so
// an occurrence that a removal brings together goes too: with "US$", «UUS$S$5» becomes «5».
// Before the leftmost occurrence there was none, so after a removal a new one can only start
// where it spans the join: the search resumes there rather than at the first byte. Where the
// symbol's first byte stands is found for the whole field at once, and whether the whole symbol
// stands at one of those bytes is one comparison.
#include "modules/monetary/rewrites.h"
#include "modules/text/byte_blocks.h"

namespace {

constexpr int32_t FEW_SYMBOL_BYTES = 3;

// The rest of a symbol of a few bytes, after the first, which is known to match.
inline bool same_bytes(const unsigned char *text, const unsigned char *bytes, int32_t length)
{
    for (int32_t k = 1; k < length; k++)
        if (text[k] != bytes[k])
            return false;
    return true;
}

// Whether the symbol stands at text: its bytes (the bits of whole) compared at once. A symbol of
// up to 16 bytes needs the first half of the block only. text holds 32 readable bytes.
inline bool symbol_at(const unsigned char *text, byte_block pattern, uint32_t whole, bool short_symbol)
{
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    uint32_t same = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lo, pattern.lo)));
    if (!short_symbol) {
        __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + 16));
        same |= static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(hi, pattern.hi))) << 16;
    }
    return (same & whole) == whole;
}

// The removal for a field of more than 16 bytes (wide) or of 16 at most.
[[gnu::always_inline]] inline int32_t remove_symbol_from(char *buffer, int32_t length, monetary_symbol symbol,
                                                         byte_block *block, int wide)
{
    // An empty symbol would match everywhere and remove nothing.
    if (symbol.length <= 0)
        return length;
    unsigned char *text = reinterpret_cast<unsigned char *>(buffer);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(symbol.bytes);
    // Where the symbol's first byte stands, kept up to date as bytes move: the field is loaded
    // once, and never again after a move (a load of bytes just stored at another offset waits).
    uint32_t firsts = field_bytes_equal(*block, bytes[0], wide) & first_bytes_within(length);
    // A longer symbol goes into registers, read only as far as it goes: each start is then
    // tested with one comparison of the text's bytes there, not byte by byte. A symbol longer
    // than the field never reaches the test, so its first 32 bytes are all that is compared.
    // A symbol of a few bytes («$», «€») is cheaper compared as it stands than loaded.
    bool few_bytes = symbol.length <= FEW_SYMBOL_BYTES;
    int32_t compared = symbol.length < BYTE_BLOCK ? symbol.length : BYTE_BLOCK;
    byte_block pattern = few_bytes ? byte_block{_mm_setzero_si128(), _mm_setzero_si128()} : load_field(bytes, compared);
    uint32_t whole = first_bytes_within(compared);
    bool short_symbol = compared <= BYTE_BLOCK / 2;
    int32_t from = 0;
    bool moved = false;
    while (length >= symbol.length) {
        // Starts that leave room for the whole symbol, from `from` on (both counts are within
        // the block here: the symbol fits the field, and `from` is before its end).
        uint32_t starts = firsts & first_bytes_within(length - symbol.length + 1) & ~first_bytes_within(from);
        int32_t at = -1;
        for (; starts != 0; starts &= starts - 1) {
            int32_t i = __builtin_ctz(starts);
            if (few_bytes ? same_bytes(text + i, bytes, symbol.length)
                          : symbol_at(text + i, pattern, whole, short_symbol)) {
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

}  // namespace

extern "C" {

int32_t remove_symbol(char *buffer, int32_t length, monetary_symbol symbol, byte_block *block)
{
    if (length > BYTE_BLOCK / 2)
        return remove_symbol_from(buffer, length, symbol, block, 1);
    return remove_symbol_from(buffer, length, symbol, block, 0);
}

}  // extern "C"
