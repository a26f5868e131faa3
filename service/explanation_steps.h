// An explanation as the ordered steps of the read, the same data for every door: monread prints
// them as lines, the database as rows, Python as a list of dicts.
//
//   field, input format, [mode, prepared], convention..., transcoder..., symbol,
//   numeric reader..., result
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "monrd/monrd.h"

namespace monrd::service {

struct ExplanationStep {
    std::string_view stage;  // "field", "convention", "numeric reader", "result", ...
    std::string item;        // what the step was: "157 mon_decimal_point", "w 2, d 0, stored 12"
    bool has_content = false;
    std::string content;            // the bytes it saw or gave, or the number read
    bool content_is_bytes = false;  // bytes of the read, in the host's encoding (or cut short)
    bool has_status = false;
    int status = 0;  // the host's or the input format's status code
};

std::vector<ExplanationStep> explanation_steps(const Explanation &explanation, const InputFormat &format,
                                               const Locale &locale, std::string_view encoding);

// "31 32 E2 82 AC"
std::string hex_bytes(std::string_view bytes);
// The shortest text that reads back to the same double.
std::string shortest_text(double value);
// Whether the bytes are UTF-8 (a field cut inside a character is not): what a door whose text
// must be UTF-8 may show as text.
bool is_utf8(std::string_view bytes) noexcept;

}  // namespace monrd::service
