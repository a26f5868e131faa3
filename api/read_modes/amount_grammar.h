// Steps 3 and 4 of a prepared read: the text of steps 1 and 2 (classes and form bytes) checked
// against the one grammar of an amount, and its parts found. The grammar is written out above
// check_amount.
#pragma once

#include <cstddef>
#include <span>

#include "api/read_modes/conventions.h"

namespace monrd::detail {

inline constexpr std::size_t kMaxRuns = 16;

struct GrammarRequest {
    bool automatic = false;     // conventions from the text itself
    bool bank_markers = false;  // a first or last word CR, DR or DB is the sign
    // Lenient: the locale's point and separator as the one byte step 1 makes of each (0: none
    // or longer) and its grouping.
    char point = 0;
    char separator = 0;
    GroupSizes grouping;
    // Automatic: the groupings the currency is written with besides threes.
    std::span<const GroupSizes> groupings;
    int decimals = 2;  // the most a fraction may have
};

// What the grammar found: the number's digit runs, at their places in the text.
struct AmountParts {
    enum class Kind : unsigned char { amount, accounting_zero, no_number } kind = Kind::amount;
    bool negative = false;
    std::size_t run_start[kMaxRuns];  // the first integer_runs are set
    std::size_t run_size[kMaxRuns];
    std::size_t integer_runs = 0;   // runs 0 .. integer_runs - 1 are the integer's groups
    std::size_t integer_digits = 0;
    bool has_fraction = false;      // the last run is the fraction
    std::size_t fraction_start = 0;
    std::size_t fraction_size = 0;
};

// Null when text (size bytes, kScanBlock readable past them) is an amount, with its parts in
// out; else the rule it broke, as a sentence. Bank markers are blanked in text.
const char *check_amount(char *text, std::size_t size, const GrammarRequest &request,
                         AmountParts &out) noexcept;

}  // namespace monrd::detail
