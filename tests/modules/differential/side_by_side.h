// The read path against its reference: both modules as they ship and both modules built from the
// reference sources (tests/modules/differential/reference, the plain pass-by-pass readers), all
// four entered with one recording host. A case is read by the shipped module and by its
// reference twin, and everything the host and the caller can see is compared: every host call
// with its arguments and record contents, in order, the status, the record afterwards byte by
// byte, the result's bits and the field's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contract/family_records.h"
#include "contract/ifmcall.h"
#include "modules/differential/recording_host.h"

namespace monrd::differential {

inline constexpr int kInputFormats = 80;  // 0-39 NLMNL in the currency list's order, 40-79 NLMNI
inline constexpr int kZifmcma = 80;       // the comma-style reader called on its own

struct Case {
    int routine = 0;                 // an input format, or kZifmcma
    int32_t w = 0;
    int32_t d = 0;
    uint8_t flags = 0;
    std::optional<int32_t> textlen;  // none: the field's length
    std::string field;
    HostScenario host;
};

// A case in a line: routine, record, field bytes and host.
std::string describe(const Case &c);

// A case from the bytes of a read fuzz input (fuzz/read_fuzz.cpp gives the layout; the same
// corpus serves both).
Case case_from_fuzz_input(const uint8_t *data, size_t size);

// What one read left behind.
struct Outcome {
    int32_t status = 0;
    std::vector<std::string> calls;
    std::string record;  // the record afterwards, pointers said as where they point
    uint64_t result = 0;
    bool field_intact = true;
};

class SideBySide {
public:
    // The shipped modules from fast_dir, the reference ones from reference_dir.
    SideBySide(const char *fast_dir, const char *reference_dir);
    ~SideBySide();
    SideBySide(const SideBySide &) = delete;
    SideBySide &operator=(const SideBySide &) = delete;

    RecordingHost &host() { return host_; }

    Outcome run(const Case &c, bool reference);
    // Empty when both read the case alike; else the first difference, with the case.
    std::string compare(const Case &c);

private:
    struct Module {
        void *handle = nullptr;
        input_format_fn routines[40] = {};
        input_format_fn zifmcma = nullptr;
    };
    Module open(const char *dir, const char *name);

    RecordingHost host_;
    Module fast_[2];       // monrdloc, monrdint
    Module reference_[2];
};

}  // namespace monrd::differential
