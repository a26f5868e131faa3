// Asks the host for the conventions in the order the host expects them: 157, 158, 160, 161,
// 168, 169. The item records stay the host's; only pointers to their texts are kept for the call.
#include "modules/monetary/locale_conventions.h"

extern "C" {

static const char no_text[] = "";

static const char *text_item(uint64_t locale, int32_t item)
{
    const lcitem *record = nullptr;
    if (wzsxglc(locale, item, &record) != 0 || record == nullptr)
        return no_text;
    return record->text;
}

static uint8_t number_item(uint64_t locale, int32_t item)
{
    const lcitem *record = nullptr;
    if (wzsxglc(locale, item, &record) != 0 || record == nullptr)
        return 0;
    int32_t position;  // the host says where it stopped; nothing here reads it
    int64_t value = 0;
    if (wzrlchr(record->text, record->length, 0, &position, &value) != 0)
        return 0;
    return static_cast<uint8_t>(value);  // only the low 8 bits count
}

void ask_locale_conventions(uint64_t locale, locale_conventions *out)
{
    out->decimal_point = text_item(locale, LCITEM_MON_DECIMAL_POINT);
    out->thousands_sep = text_item(locale, LCITEM_MON_THOUSANDS_SEP);
    out->positive_sign = text_item(locale, LCITEM_POSITIVE_SIGN);
    out->negative_sign = text_item(locale, LCITEM_NEGATIVE_SIGN);
    out->p_sign_posn = number_item(locale, LCITEM_P_SIGN_POSN);
    out->n_sign_posn = number_item(locale, LCITEM_N_SIGN_POSN);
}

}  // extern "C"
