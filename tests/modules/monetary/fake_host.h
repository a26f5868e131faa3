// A fake host for the normaliser on its own: the services it calls by name (wzsxglc, wzrlchr,
// zfmmiss) and zifmcma's reader are defined by the test, so that each case sees exactly the conventions
// asked for, the text and decimals handed on, and the empty-field path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contract/ifmcall.h"

namespace monrd::test {

// The locale the fake wzsxglc answers with; a null text makes that query fail.
struct FakeLocale {
    const char *decimal_point = ".";
    const char *thousands_sep = ",";
    const char *positive_sign = "";
    const char *negative_sign = "-";
    const char *p_sign_posn = "1";
    const char *n_sign_posn = "1";
};

struct HandOff {
    std::string text;  // what zifmcma's reader received: text and textlen
    int32_t d;
};

struct FakeHost {
    FakeLocale locale;
    std::vector<int32_t> items_asked;
    std::vector<HandOff> handed;   // calls of zifmcma's reader
    std::vector<int32_t> missing;  // zfmmiss calls: d seen
};

extern FakeHost fake;

}  // namespace monrd::test
