// A reading as monread writes it: the shortest text that reads back, or with --output fixed the
// input format's decimals («1234.50», «1235» for 0 decimals) where the amount is exact at them.
#pragma once

#include <cstdlib>

#include "monrd/monrd.h"
#include "number_text.h"

namespace monread {

enum class ValueStyle { shortest, fixed };

// Writes the value of r (which has one) at out, kNumberRoom bytes, and returns the end.
inline char *write_value(const monrd::InputFormat &format, const monrd::Reading &r, ValueStyle style,
                         char *out)
{
    if (style == ValueStyle::fixed) {
        // Not exact at the format's decimals: the shortest form, which is.
        if (std::optional<std::int64_t> units = format.minor_units(r))
            return write_fixed(*units, format.decimals(), out);
    }
    return write_number(r.value, out);
}

}  // namespace monread
