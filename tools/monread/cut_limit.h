// How many bytes of a field a read takes before the rest is cut, for the closing counts.
#pragma once

#include <cstddef>
#include <limits>

#include "monrd/monrd.h"

namespace monread {

// A strict read takes the first bytes up to the width (or the input format's maximum width);
// so does a prepared read with a width. A prepared read without one takes the whole field and
// refuses a field too long to be an amount: it cuts nothing. (monread asks for bank markers only
// with a prepared mode, so the mode alone says which read it is.)
inline std::size_t cut_limit(const monrd::InputFormat &format, const monrd::ReadOptions &options)
{
    constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();
    bool prepared = options.mode != monrd::Mode::strict;
    return prepared && !format.has_width() ? kWhole : format.bytes_read(kWhole);
}

}  // namespace monread
