// The reader core of module monrdloc.
#pragma once

#include "modules/currency/lconv_monetary.h"
#include "contract/ifmcall.h"
#include "modules/binding/module_globals.h"

extern "C" MONRD_EXPORT int32_t nlmnyloc(ifmcall *call, const lconv_row *row);
