// Throughput: the monread tool over a file of lines, and reads from N threads at once through
// the C++ API.
#pragma once

namespace monrd::bench {

void register_throughput_benchmarks();

}  // namespace monrd::bench
