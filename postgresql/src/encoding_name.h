// The charset name the runtime takes for a database encoding's name.
#pragma once

#include <cstddef>
#include <string_view>

namespace monrd_pg {

// "UTF8" → "UTF-8", "LATIN9" → "LATIN9", "WIN1252" → "CP1252", "ISO_8859_5" → "ISO-8859-5",
// "EUC_JP" → "EUC-JP"; SQL_ASCII, which declares no encoding, reads as UTF-8. The name is
// written into out (NUL-terminated, cut to size).
void runtime_encoding_name(std::string_view database_encoding, char *out, std::size_t size) noexcept;

}  // namespace monrd_pg
