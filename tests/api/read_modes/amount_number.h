// The number of a generated amount: runs of digits in one script, group separators and group
// sizes of the case's mode (right, or wrong for a fault in the number), a decimal point with a
// fraction, a dash or nothing after it.
#pragma once

#include <optional>
#include <vector>

#include "amount_building.h"

namespace monrd::property::building {

enum class NumberFault : unsigned char {
    group_sizes,            // a group one digit off, or the leftmost too long
    leading_zero_group,     // «0,110»
    mixed_separators,       // «1,234 567»
    point_nothing,          // «12,»
    too_many_decimals,      // more than the currency has
    point_not_last,         // a point where a separator stands: two points, or one before a group
    neither,                // lenient: a ".", "," or "'" the locale has no use for
    separator_first,        // «,123» where "," groups
    lone_mark_three,        // automatic: «1,789»
};

NumberPieces make_number(Context &x, std::optional<NumberFault> fault);

// The pieces the number is written as; the first is marked as the number's start.
std::vector<Piece> number_pieces(const NumberPieces &n);

}  // namespace monrd::property::building
