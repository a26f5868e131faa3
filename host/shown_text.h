// Outside text (a locale, encoding or input format name) as it can stand in a one-line message:
// printable ASCII as it is, every other byte, '"' and '\' as \xHH, and no more than the first
// kShownBytes bytes, so that a name can neither break the line, reach the terminal as a control
// sequence, nor make the message as long as itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace monrd {

inline constexpr std::size_t kShownBytes = 64;

std::string shown_text(std::string_view text);

}  // namespace monrd
