// being written
#include "modules/monrdloc/nlmnyloc.h"
// Returns 0 to every NLMNL format, reading neither record nor row.
extern "C" int32_t nlmnyloc(ifmcall *, const lconv_row *) { return 0; }
