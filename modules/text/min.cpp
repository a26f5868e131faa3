// min: the smaller of two 32-bit signed integers (the readers' "least of w, textlen and 32").
#include "modules/text/text.h"

extern "C" {

MONRD_EXPORT int32_t min(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

}  // extern "C"
