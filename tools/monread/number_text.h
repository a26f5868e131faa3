// How monread writes a value: the fewest digits that read back to the same double. Amounts are
// written without an exponent; a value beyond any amount (1e16 and up, where fixed notation
// would spell out every digit of the binary value) or too small for kFixedRoom characters is
// written with one.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>

namespace monread {

inline constexpr std::size_t kFixedRoom = 48;
inline constexpr std::size_t kNumberRoom = kFixedRoom + 2;  // for either form and a "\n"
inline constexpr double kFixedLimit = 1e16;

// Writes value at out (kNumberRoom bytes) and returns the end of it.
inline char *write_number(double value, char *out)
{
    if (std::fabs(value) < kFixedLimit) {
        auto fixed = std::to_chars(out, out + kFixedRoom, value, std::chars_format::fixed);
        if (fixed.ec == std::errc{})
            return fixed.ptr;
    }
    return std::to_chars(out, out + kFixedRoom, value).ptr;  // at most 24 characters
}

}  // namespace monread
