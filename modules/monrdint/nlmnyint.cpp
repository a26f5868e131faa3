// being written
#include "modules/monrdint/nlmnyint.h"
extern "C" int32_t nlmnyint(ifmcall *, const lconv_row *) { return 0; }
