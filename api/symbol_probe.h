// Learning the symbol an input format strips from what the format itself does: probe reads of
// a candidate written between two digits, in a probe locale that turns one chosen byte into the
// decimal point. The format strips exactly the candidate when every such read hands the numeric
// reader the two digits alone: each byte of the candidate, made visible in its turn, is gone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/family_records.h"

namespace monrd::detail {

// True when routine removes candidate as a whole from a field: a field holding it between two
// digits reads as those digits. Needs install_tracing on the host the routine was entered with.
bool strips_exactly(input_format_fn routine, std::uint64_t locale, std::string_view candidate);

// The shortest of candidates that routine strips exactly, or none. Every candidate that passes
// is the symbol or a text the symbol's removal empties (the symbol twice), so the shortest is
// the symbol.
std::optional<std::string> learn_symbol(input_format_fn routine, std::uint64_t locale,
                                        std::vector<std::string> candidates);

// Candidates drawn from what a read gave: every run of bytes of the field, the bytes of the
// transcoder's successful calls in order, and the three-letter code a format name ends with.
std::vector<std::string> symbol_candidates(std::string_view field, std::string_view transcoded,
                                           std::string_view currency);

}  // namespace monrd::detail
