// Prepared reads beside strict reads of the same text, through the C++ API: one benchmark per
// mode and locale, named "prepared/<mode>/<locale>".
#pragma once

#include <string_view>

#include "monrd/monrd.h"

namespace monrd::bench {

inline constexpr std::string_view kPreparedStrict = "strict";
inline constexpr std::string_view kPreparedLenient = "lenient";
inline constexpr std::string_view kPreparedAutomatic = "automatic";
// A prepared read may cost at most this many strict reads of the same text.
inline constexpr double kPreparedTarget = 2;
// read_any of the same text, beside the read with the format given in the same mode: in the
// locale (lenient), and with no locale (automatic, the corpus's currency as the default, so that
// a shared symbol is decided and read as the other reads it).
inline constexpr std::string_view kAnyLenient = "any_lenient";
inline constexpr std::string_view kAnyAutomatic = "any_automatic";
// A read_any may cost at most this many reads with the format given.
inline constexpr double kAnyTarget = 3;

// The one API runtime of the benchmark process: a module file is entered by one runtime at a
// time, so every benchmark that reads through the API shares it.
Runtime &shared_runtime();

void register_prepared_benchmarks();

}  // namespace monrd::bench
