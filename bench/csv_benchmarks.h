// "monread/csv/<locale>": monread --csv on a table of a million rows, five columns, one of
// them amounts, run as its own process on one core; "monread/csv_4x/de_DE" the same on four
// million rows, to show that memory does not grow with the file.
#pragma once

namespace monrd::bench {

void register_csv_benchmarks();

}  // namespace monrd::bench
