/*
 * Makes one pass over the kept prefix, copying or escaping each byte, then appends the full length
 * if anything was cut.
 */
#include "host/shown_text.h"

#include <cstdio>

namespace monrd {

std::string shown_text(std::string_view text)
{
    std::string out;
    std::size_t shown = text.size() > kShownBytes ? kShownBytes : text.size();
    for (char ch : text.substr(0, shown)) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += ch;
        } else {
            // Backslash, x, two hex digits and the terminating null: c is at most 0xFF, so five
            // chars suffice.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    // 64 bytes get no suffix; 65 end in "... (65 bytes)", counting input bytes, not escaped
    // characters.
    if (shown < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace monrd
