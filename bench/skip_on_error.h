// A benchmark whose set-up fails (a locale, module or library missing) is reported as skipped
// with the reason, and the others still run.
#pragma once

#include <benchmark/benchmark.h>

#include <exception>

namespace monrd::bench {

template <class Body>
void skip_on_error(benchmark::State &state, Body &&body)
{
    try {
        body();
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
    }
}

}  // namespace monrd::bench
