// The reader core of module monrdint.
#pragma once

#include "modules/currency/lconv_monetary.h"
#include "contract/ifmcall.h"
#include "modules/binding/module_globals.h"

extern "C" MONRD_EXPORT int32_t nlmnyint(ifmcall *call, const lconv_row *row);
