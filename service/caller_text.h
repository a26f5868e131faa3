// What an error message may show of text the caller wrote (a read option, a currency code):
// printable ASCII as it is, any other byte as "?", and no more than the first limit bytes, so
// that the message stays one line and cannot reach a terminal as a control sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace monrd::service {

inline std::string shown_caller_text(std::string_view text, std::size_t limit)
{
    std::string out;
    for (char c : text.substr(0, limit))
        out += static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F ? c : '?';
    return out + (text.size() > limit ? "..." : "");
}

}  // namespace monrd::service
