// The read path against the reference readers (tests/modules/differential): each input is one
// case in the layout of read_fuzz.cpp, so both targets share fuzz/corpus/read; the shipped
// module and its reference twin read it with one recording host, and any difference in the host
// calls, the status, the record, the result or the memory around them aborts, naming it.
#include <cstdio>
#include <cstdlib>

#include "modules/differential/side_by_side.h"

using namespace monrd::differential;

namespace {
SideBySide *g_both = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_both = new SideBySide(MONRD_FUZZ_MODULE_DIR, MONRD_REFERENCE_MODULE_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Case c = case_from_fuzz_input(data, size);
    std::string difference = g_both->compare(c);
    if (!difference.empty()) {
        std::fprintf(stderr, "the read path and the reference differ:\n%s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
