// monread --csv / --tsv: a delimited file written back with a value column beside each amount
// column (or the value in its place), every other column as it was. A column read in any
// currency (-c NAME=ANY) gets a value and a currency column (with --replace the value in its
// place and the currency beside it).
#pragma once

#include <optional>
#include <string>

#include "csv_command_line.h"
#include "monrd/monrd.h"
#include "output.h"
#include "progress.h"
#include "value_text.h"

namespace monread {

struct CsvRunSettings {
    const monrd::Runtime &runtime;
    const monrd::Locale &locale;
    const std::optional<monrd::InputFormat> &default_format;  // for columns without their own
    monrd::ReadOptions read_options;
    // For the columns read in any currency (-c NAME=ANY): the locale (null for none) and options.
    const monrd::Locale *any_locale = nullptr;
    monrd::AnyOptions any_options;
    ValueStyle style = ValueStyle::shortest;
    int input_fd;
    std::string input_name;
    ProgressChoice progress = ProgressChoice::automatic;
    std::size_t jobs = 0;  // threads parsing the rows (-j); 0: as many as gain
};

// Runs the table mode and returns monread's exit status; messages go to standard error.
int run_csv(const CsvCommandLine &csv, const CsvRunSettings &settings, Output &out);

}  // namespace monread
