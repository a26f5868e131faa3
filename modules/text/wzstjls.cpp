// wzstjls: trim the blanks of a fixed-length field and justify what is left within it.
#include <string.h>

#include "modules/text/text.h"

extern "C" {

MONRD_EXPORT void wzstjls(char *text, int32_t length, int32_t code, int32_t *trimmed_length, int32_t *offset)
{
    unsigned char *s = (unsigned char *)text;
    int32_t lead = 0, end, trimmed, start;

    while (lead < length && s[lead] == ' ') lead++;
    if (lead >= length) {
        /* empty or all blanks: nothing to move */
        if (trimmed_length) *trimmed_length = 0;
        if (offset) *offset = 0;
        return;
    }
    end = length;
    while (end > lead && s[end - 1] == ' ') end--;
    trimmed = end - lead;

    switch (code) {
    case 'L': case 'l':
        start = 0;
        break;
    case 'R': case 'r':
        start = length - trimmed;
        break;
    case 'C': case 'c':
        /* half of the spare blanks on the left, the odd one on the right */
        start = length - (int32_t)(((int64_t)length + trimmed + 1) / 2);
        break;
    default:
        start = lead; /* measure only */
        break;
    }

    if (start != lead) {
        memmove(s + start, s + lead, (size_t)trimmed);
        /* blank what the text left behind; the rest of the field was blank already */
        if (start < lead) {
            int32_t from = start + trimmed > lead ? start + trimmed : lead;
            memset(s + from, ' ', (size_t)(end - from));
        } else {
            int32_t to = start < end ? start : end;
            memset(s + lead, ' ', (size_t)(to - lead));
        }
    }

    if (offset) *offset = start;
    if (trimmed_length) *trimmed_length = trimmed;
}

}  // extern "C"
