// Building the local symbol. Escapes are seven bytes, "<U", four hexadecimal digits, ">"; a digit
// is a byte that the host's character table maps onto one of the 16 bytes of hex. Every other
// byte, including the rest of a malformed escape, is copied as it stands.
//
// The table's own symbols were read when the module was built (symbol_plans.h): a read copies
// their literal bytes and transcodes their code points, the same calls in the same order, as
// long as the host's table maps every digit byte they use onto itself. Any other row, or a
// table that maps a used digit elsewhere, is read escape by escape as the text stands.
#include "modules/monrdloc/local_symbol.h"

#include <emmintrin.h>
#include <string.h>

#include "modules/binding/host_access.h"
#include "modules/monrdloc/symbol_plans.h"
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

// The escape-by-escape read, for what no plan covers.
static monetary_symbol symbol_as_written(const lconv_row *row, char *buffer)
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

// The plan of a row of this module's own table, or null for a row from anywhere else.
static const symbol_plan *plan_of(const lconv_row *row)
{
    int32_t number = lconv_row_of(row);
    if (number < 0)
        return nullptr;
    const symbol_plan *plan = &local_symbol_plans[number];
    return plan->planned ? plan : nullptr;
}

// Bit k set where the host's table maps the digit byte of value k onto itself: two loads of 16
// of its bytes ("0" to "?" and "A" to "P"), compared at once.
static uint32_t digits_kept(const unsigned char *chartab)
{
    const __m128i digits =
        _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':', ';', '<', '=', '>', '?');
    const __m128i letters =
        _mm_setr_epi8('A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P');
    // The table is indexed by byte value: the offsets are ints, not characters.
    const unsigned char *at_digits = chartab + static_cast<int>('0');
    const unsigned char *at_letters = chartab + static_cast<int>('A');
    __m128i from_digits = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at_digits));
    __m128i from_letters = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at_letters));
    uint32_t d = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(from_digits, digits)));
    uint32_t l = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(from_letters, letters)));
    return (d & 0x3FFu) | (l & 0x3Fu) << 10;
}

// A run of a plan's literal bytes onto the symbol: the byte-by-byte copy's test, made once for
// the run. No byte past the run is written: a host that claims more bytes than it wrote makes
// the buffer's next bytes part of the symbol, as they stand.
static bool copy_run(char *buffer, int32_t *built, const symbol_plan *plan, int32_t k)
{
    int32_t count = plan->before[k];
    if (*built + count > MONETARY_BUFFER)
        return false;
    // A run is at most a word: two stores that may overlap write exactly its bytes, with no
    // loop over them.
    uint32_t run = plan->runs[k];
    char *to = buffer + *built;
    if (count >= 2) {
        uint16_t first = static_cast<uint16_t>(run), last = static_cast<uint16_t>(run >> 8 * (count - 2));
        memcpy(to, &first, 2);
        memcpy(to + count - 2, &last, 2);
    } else if (count == 1) {
        to[0] = static_cast<char>(run);
    }
    *built += count;
    return true;
}

monetary_symbol local_symbol(const lconv_row *row, char *buffer)
{
    const symbol_plan *plan = plan_of(row);
    if (plan == nullptr)
        return symbol_as_written(row, buffer);
    // No escape: the symbol is its literal bytes, copied whole (they fit the buffer's first 16).
    if (plan->escapes == 0) {
        static_assert(SYMBOL_PLAN_BYTES <= MONETARY_BUFFER, "the literal bytes fit the buffer");
        memcpy(buffer, plan->literal, SYMBOL_PLAN_BYTES);
        return {buffer, plan->length};
    }
    if ((digits_kept(host_chartab()) & plan->hex_used) != plan->hex_used)
        return symbol_as_written(row, buffer);
    // One escape and nothing else («€», «£»): the transcoder writes the whole symbol.
    if (plan->length == 0 && plan->escapes == 1) {
        int64_t room = MONETARY_BUFFER;
        if (host_transcode(plan->code_points[0], buffer, &room) != 0 || room < 0 || room > MONETARY_BUFFER)
            return code_instead(row, buffer);
        return {buffer, static_cast<int32_t>(room)};
    }
    int32_t built = 0;
    for (int32_t e = 0; e < plan->escapes; e++) {
        if (!copy_run(buffer, &built, plan, e))
            return code_instead(row, buffer);
        int64_t room = MONETARY_BUFFER - built;
        // As when read escape by escape: a failed transcode, or a count the room cannot hold,
        // ends the symbol; a success with no bytes written is still a success.
        if (room <= 0 || host_transcode(plan->code_points[e], buffer + built, &room) != 0)
            return code_instead(row, buffer);
        if (room < 0 || room > MONETARY_BUFFER - built)
            return code_instead(row, buffer);
        built += static_cast<int32_t>(room);
    }
    if (!copy_run(buffer, &built, plan, plan->escapes))
        return code_instead(row, buffer);
    return {buffer, built};
}

}  // extern "C"
