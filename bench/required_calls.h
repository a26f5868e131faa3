// The floor under a read: the host calls every read of an input format must make, made through
// the module's own service stubs, with no text work at all. Six locale queries (157, 158, 160,
// 161, 168, 169), the two sign positions converted, one transcode per "<Uxxxx>" escape of the
// local symbol (NLMNL only), and the numeric reader on the amount's plain digits.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "contract/services.h"
#include "direct_reader.h"

namespace monrd::bench {

class RequiredCalls {
public:
    // The calls of NLMNL<currency> (local) or NLMNI<currency>; throws naming a missing part.
    RequiredCalls(DirectReader &reader, bool local, std::string_view currency);

    // The calls for one field whose number is plain («-1234.56»); gives what the numeric reader
    // read, so that the column's correctness is checked like every other.
    double read(std::string_view plain, std::uint64_t locale, int d) const;

private:
    using wzsxglc_fn = decltype(&wzsxglc);
    using wzrlchr_fn = decltype(&wzrlchr);
    using wzifmn_fn = decltype(&wzifmn);

    wzsxglc_fn wzsxglc_;
    wzrlchr_fn wzrlchr_;
    wzifmn_fn wzifmn_;
    void *gcb_;
    std::vector<std::uint16_t> code_points_;  // of the local symbol's escapes
};

}  // namespace monrd::bench
