// A reading as monread writes it: the shortest text that reads back, or with --output fixed the
// amount at its currency's minor units («1234.50» for USD, «1235» for JPY), worked out from the
// field's digits. A value that cannot be written so exactly is refused, never rounded.
#pragma once

#include <cstdlib>

#include "monrd/monrd.h"
#include "number_text.h"

namespace monread {

enum class ValueStyle { shortest, fixed };

// r as it is written in style: refused where fixed output cannot be exact.
inline monrd::Reading written_reading(const monrd::InputFormat &format, const monrd::Reading &r,
                                      ValueStyle style)
{
    if (style == ValueStyle::fixed && r.has_value() && !format.minor_units(r))
        return {r.value, monrd::Missing::refused};
    return r;
}

// Writes the value of r (which has one, and is written_reading's) at out, kNumberRoom bytes, and
// returns the end.
inline char *write_value(const monrd::InputFormat &format, const monrd::Reading &r, ValueStyle style,
                         char *out)
{
    if (style == ValueStyle::fixed) {
        if (std::optional<std::int64_t> units = format.minor_units(r))
            return write_fixed(*units, format.minor_unit_digits(), out);
    }
    return write_number(r.value, out);
}

}  // namespace monread
