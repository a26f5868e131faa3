/*
 * Rewrites a database encoding's name into the runtime's spelling, in a buffer the caller owns.
 */
#include "encoding_name.h"

namespace monrd_pg {

void runtime_encoding_name(std::string_view name, char *out, std::size_t size) noexcept
{
    if (size == 0)
        return;
    std::string_view prefix;
    if (name == "UTF8" || name == "SQL_ASCII") {
        name = "UTF-8";
    } else if (name.starts_with("WIN")) {  // the server's WIN1252 is the C library's CP1252
        prefix = "CP";
        name.remove_prefix(3);
    }
    std::size_t n = 0;
    // Both loops keep one byte for the terminator: with size 4, WIN1252 gives "CP1".
    for (char ch : prefix)
        if (n + 1 < size)
            out[n++] = ch;
    for (char ch : name)
        if (n + 1 < size)
            out[n++] = ch == '_' ? '-' : ch;
    out[n] = '\0';
}

}  // namespace monrd_pg
