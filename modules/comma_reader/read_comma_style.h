/* zifmcma's work on a text the reader may change: the normaliser hands over its own buffer, so
 * that the field is not copied a second time. */
#ifndef MONRD_MODULES_COMMA_READER_READ_COMMA_STYLE_H
#define MONRD_MODULES_COMMA_READER_READ_COMMA_STYLE_H

#include <stdint.h>

#include "contract/ifmcall.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What zifmcma does with call, reading text and textlen from here instead of the record. text
 * holds 2 * BYTE_BLOCK readable bytes, which the read may rewrite, and BYTE_BLOCK_SLACK writable
 * ones after them: the text it keeps starts after the dropped bytes in front of it. */
int32_t read_comma_style(struct ifmcall *call, unsigned char *text, int32_t textlen);

#ifdef __cplusplus
}
#endif

#endif
