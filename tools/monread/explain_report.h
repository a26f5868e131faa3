// The text --explain prints for one field.
#pragma once

#include <cstddef>
#include <string>

#include <vector>

#include "monrd/monrd.h"
#include "service/explanation_steps.h"

namespace monread {

struct ExplainContext {
    std::size_t number;  // 1 for the first field
    const monrd::InputFormat &format;
    const monrd::Locale &locale;
    const std::string &encoding;
};

std::string explain_report(const ExplainContext &context, const monrd::Explanation &e);
// Steps as --explain prints them, the field's line numbered number (the first is 1).
std::string explain_steps_report(std::size_t number, const std::vector<monrd::service::ExplanationStep> &steps);

// Bytes as text between double quotes: control bytes, '"' and '\' escaped, other bytes as
// they are (they are in the host's encoding).
std::string quoted(std::string_view bytes);
// Bytes as upper-case hexadecimal pairs, "E2 82 AC".
std::string hex_bytes(std::string_view bytes);
// A value as monread writes it (number_text.h).
std::string shortest(double value);

}  // namespace monread
