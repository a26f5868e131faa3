/* zifmcma's work on a text the reader may change: the normaliser hands over its own buffer, so
 * that the field is not copied a second time. */
#ifndef MONRD_MODULES_COMMA_READER_READ_COMMA_STYLE_H
#define MONRD_MODULES_COMMA_READER_READ_COMMA_STYLE_H

#include <stdint.h>

#include "contract/ifmcall.h"
#include "modules/text/byte_blocks.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What zifmcma does with call, reading text and textlen from here instead of the record. text
 * holds 2 * BYTE_BLOCK readable bytes, which the read may rewrite, and BYTE_BLOCK_SLACK writable
 * ones after them: the text it keeps starts after the dropped bytes in front of it. */
int32_t read_comma_style(struct ifmcall *call, unsigned char *text, int32_t textlen);

/* The same read of a text that is still to be moved together: a "-" when minus is set, then
 * the bytes of the first length at text whose bit is set in keep, in order; block holds text's
 * first BYTE_BLOCK bytes and call->textlen the text's length. Its decorations go in the same move
 * as the bytes keep leaves out. The byte before text is the caller's, for the "-", and text has
 * the room read_comma_style asks for. */
int32_t read_comma_style_in_place(struct ifmcall *call, unsigned char *text, int32_t length, struct byte_block block,
                                  uint32_t keep, int32_t minus);

#ifdef __cplusplus
}
#endif

#endif
