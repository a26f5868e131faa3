// The one decoder from fuzz bytes to a read and the fake host's scenario for it, shared by the
// read and differential fuzz targets and by the tests that replay their kept inputs.
//
// Layout:
//   byte 0   input format: value % the number of input formats (the currencies in item order
//            NLMNL, then the same NLMNI)
//   byte 1   w, signed            byte 2   d, signed            byte 3   flags
//   byte 4   textlen, signed: 0 or more takes that many of the field's bytes (at most 64);
//            a negative value is passed as it stands (-128 as INT32_MIN)
//   byte 5   host: bits 0-1 wzifmn (read, fail, fail first, store), 2-3 transcoder (the host's,
//            single byte, fail on call, filler), 4-5 character table (identity, lower hex,
//            scrambled; 3 is identity)
//   byte 6   wzifmn parameter: Store stores value parameter % 8 of kStoredValues
//   byte 7   transcoder and character table parameter: "fail on call" fails call
//            parameter % 4 + 1, or with bit 6 set succeeds on it with no byte written; the
//            filler writes 1 + parameter % room bytes
//   then     the six locale items 157, 158, 160, 161, 168, 169: a byte L, then L % 8 bytes of
//            text; with bit 7 of L set the query fails (and no text follows); past the end of the
//            input every query fails
//   the rest the field's bytes (the first 64)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "support/fake_host/fake_host.h"

namespace monrd::fake {

inline constexpr size_t kFuzzFieldMax = 64;

// The values a storing wzifmn picks from.
inline constexpr uint64_t kStoredValues[8] = {
    0x7FF8000000000000ull,  // quiet NaN
    MONRD_MISSING_BITS,
    0x8000000000000000ull,  // -0
    0,
    0x7FF0000000000000ull,  // +infinity
    0xFFF0000000000000ull,  // -infinity
    0x7FE1CCF385EBC8A0ull,  // 1e308
    1,                      // the smallest subnormal
};

struct FuzzRead {
    int format = 0;                  // 0 to the number of input formats - 1
    int32_t w = 0;
    int32_t d = 0;
    uint8_t flags = 0;
    std::optional<int32_t> textlen;  // none: the field's length
    std::string field;
    Scenario host;
};

FuzzRead read_from_fuzz_input(const uint8_t *data, size_t size);

// The host's part alone: bytes 5, 6 and 7 of the layout (the text fuzz target's zifmcma takes
// the same host byte and wzifmn parameter). The locale items are left failing.
Scenario scenario_from_host_bytes(uint8_t modes, uint8_t numeric_parameter, uint8_t parameter);

}  // namespace monrd::fake
