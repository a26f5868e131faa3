// The read path against its reference: both modules as they ship and both modules built from the
// reference sources (tests/modules/differential/reference, the plain pass-by-pass readers), all
// four entered with one fake host that records every call (support/fake_host) and answers with
// our runtime's services unless the case says otherwise. A case is read by the shipped module and by its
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
#include "support/currencies.h"
#include "support/fake_host/fake_host.h"

namespace monrd::differential {

using monrd::fake::FakeHost;
using monrd::fake::hex;
using monrd::fake::Scenario;
using monrd::test::kCurrencies;
// The input formats: NLMNL in the currency list's order, then NLMNI in the same order.
using monrd::test::kInputFormats;
inline constexpr int kZifmcma = kInputFormats;  // the comma-style reader called on its own

struct Case {
    int routine = 0;                 // an input format, or kZifmcma
    int32_t w = 0;
    int32_t d = 0;
    uint8_t flags = 0;
    std::optional<int32_t> textlen;  // none: the field's length
    std::string field;
    Scenario host = runtime_items();

    // The runtime's own items of the record's locale, and its services.
    static Scenario runtime_items()
    {
        Scenario s;
        s.own_items = false;
        s.locale = 0;
        return s;
    }
};

// A case in a line: routine, record, field bytes and host.
std::string describe(const Case &c);

// A case from the bytes of a read fuzz input (support/fake_host/fuzz_scenario.h gives the
// layout; the same corpus serves both fuzz targets).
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

    FakeHost &host() { return host_; }

    Outcome run(const Case &c, bool reference);
    // Empty when both read the case alike; else the first difference, with the case.
    std::string compare(const Case &c);

private:
    struct Module {
        void *handle = nullptr;
        input_format_fn routines[kCurrencies] = {};
        input_format_fn zifmcma = nullptr;
    };
    Module open(const char *dir, const char *name);

    FakeHost host_{{.answers = monrd::fake::Answers::Runtime, .record = true}};
    Module fast_[2];       // monrdloc, monrdint
    Module reference_[2];
};

}  // namespace monrd::differential
