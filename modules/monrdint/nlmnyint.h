// The reader core of module monrdint.
#pragma once

#include "currency/lconv_monetary.h"
#include "host/ifmcall.h"
#include "host/module_globals.h"

extern "C" MONRD_EXPORT int32_t nlmnyint(ifmcall *call, const lconv_row *row);
