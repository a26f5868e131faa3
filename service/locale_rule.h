// Which locale a read follows, the same in every door: the one the caller named; else the door's
// own default (a database session's lc_monetary), else the environment's (LC_ALL, LC_MONETARY,
// LANG); and none for an automatic read, which works its conventions out from each field.
#pragma once

#include <string>
#include <string_view>

#include "monrd/monrd.h"

namespace monrd::service {

// The locale automatic reads are given: they consult none.
inline constexpr std::string_view kNoLocale = "C";

std::string locale_for_read(std::string_view named, Mode mode, std::string_view door_default = {});

}  // namespace monrd::service
