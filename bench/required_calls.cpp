/*
 * Makes the host calls of one read and no others, to time them apart from the text work. The
 * constructor does the look-ups once: three service stubs by name from the reader, and for the
 * local form the code points escaped in the currency's symbol. Each read then queries six locale
 * items, converts the sign positions, transcodes the code points if there are any, and passes the
 * plain digits to the numeric reader, whose result it returns.
 */
#include "required_calls.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "contract/gcb_layout.h"
#include "contract/ifmcall.h"
#include "modules/currency/lconv_monetary.h"

namespace monrd::bench {
namespace {

// The order matters: read() converts the entries at 4 and 5, so the two sign positions must stay
// last.
const std::int32_t kItems[6] = {LCITEM_MON_DECIMAL_POINT, LCITEM_MON_THOUSANDS_SEP, LCITEM_POSITIVE_SIGN,
                                LCITEM_NEGATIVE_SIGN,     LCITEM_P_SIGN_POSN,       LCITEM_N_SIGN_POSN};

void *pointer_at(const void *record, std::size_t offset)
{
    void *value;
    std::memcpy(&value, static_cast<const unsigned char *>(record) + offset, sizeof value);
    return value;
}

// Takes capitals only; a lower-case digit gives -1, and its escape is then passed over as plain
// text.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code points of the well-formed escapes of a symbol, as the module transcodes them.
std::vector<std::uint16_t> escapes_of(const char *symbol)
{
    std::vector<std::uint16_t> out;
    for (const char *p = symbol; *p != 0;) {
        // The length test comes before p[6] is looked at, so a symbol cut short is not read past
        // its end. «<U20AC>» is 7 characters, and its digits build 2, 32, 522, 8364.
        if (p[0] == '<' && p[1] == 'U' && std::strlen(p) >= 7 && p[6] == '>') {
            int value = 0;
            bool digits = true;
            for (int i = 2; i < 6 && digits; i++) {
                int d = hex_digit(p[i]);
                digits = d >= 0;
                value = value * 16 + d;
            }
            if (digits) {
                out.push_back(static_cast<std::uint16_t>(value));
                p += 7;
                continue;
            }
        }
        // Moves on one character only, so an escape right after a malformed one is still found.
        ++p;
    }
    return out;
}

}  // namespace

RequiredCalls::RequiredCalls(DirectReader &reader, bool local, std::string_view currency)
    : wzsxglc_(reinterpret_cast<wzsxglc_fn>(reader.exported(local, "wzsxglc"))),
      wzrlchr_(reinterpret_cast<wzrlchr_fn>(reader.exported(local, "wzrlchr"))),
      wzifmn_(reinterpret_cast<wzifmn_fn>(reader.exported(local, "wzifmn"))),
      gcb_(reader.gcb())
{
    // The list stays empty for the ISO form, and that is what makes read() leave out the
    // transcoding.
    if (!local)
        return;
    for (const lconv_row &row : lconv_monetary) {
        if (currency == row.int_curr_symbol) {
            code_points_ = escapes_of(row.currency_symbol);
            return;
        }
    }
    throw std::runtime_error("no currency " + std::string(currency) + " in the convention table");
}

double RequiredCalls::read(std::string_view plain, std::uint64_t locale, int d) const
{
    const lcitem *items[6] = {};
    for (int k = 0; k < 6; k++)
        wzsxglc_(locale, kItems[k], &items[k]);
    std::int32_t position;
    std::int64_t value;
    // An item left null by its query is not converted. The converted numbers are dropped, as only
    // the cost of the call is wanted.
    for (int k = 4; k < 6; k++)
        if (items[k] != nullptr)
            wzrlchr_(items[k]->text, items[k]->length, 0, &position, &value);

    if (!code_points_.empty()) {
        // The chain the module walks for every transcode: GCB -> P, P+24 -> X, X+1104 -> T.
        void *t = pointer_at(pointer_at(pointer_at(gcb_, GCB_XCODE), XCODE_P_X), XCODE_X_T);
        auto transcode = reinterpret_cast<host_transcode_fn>(pointer_at(t, XCODE_T_ROUTINE));
        char symbol[64];
        std::int64_t built = 0;
        for (std::uint16_t code_point : code_points_) {
            // Goes in as the bytes left in the buffer and is added to the total as the bytes
            // written, so it must be set afresh for each code point.
            std::int64_t room = static_cast<std::int64_t>(sizeof symbol) - built;
            if (transcode(t, &code_point, 2, symbol + built, 3, &room, 0) == 0)
                built += room;
        }
    }

    double result = 0;
    ifmcall call = {};
    call.w = static_cast<std::int32_t>(plain.size());
    call.d = d;
    call.text = plain.data();
    call.textlen = call.w;
    call.result = &result;
    call.locale = locale;
    wzifmn_(&call);
    return result;
}

}  // namespace monrd::bench
