// The single-byte charsets guarded reads take besides UTF-8: a field in one of them is widened to
// UTF-8 before preparing, so that the guard sees «€», NBSP and the CP1252 dashes for what they are
// rather than as bytes it cannot place. Works in the caller's buffer: nothing is allocated.
#pragma once

#include <cstddef>
#include <string_view>

namespace monrd::detail {

enum class Charset : unsigned char { utf8, latin1, latin9, cp1252, unsupported };

// An encoding name as users, glibc, iconv and PostgreSQL spell it, in any case, with or without
// "-" and "_": "UTF-8", "utf8", "ISO-8859-1", "ISO_8859-1", "LATIN1", "ISO-8859-15", "LATIN9",
// "CP1252", "WINDOWS-1252", "WIN1252", and iconv's other names for these. ASCII
// ("ANSI_X3.4-1968", "ASCII", "US-ASCII") counts as utf8: it has no bytes of its own above 0x7F.
// Any other name: unsupported.
Charset charset_of(std::string_view encoding) noexcept;

// UTF-8 bytes per single byte at most (U+20AC and the other characters above U+07FF take 3).
inline constexpr std::size_t kWidenedMax = 3;

// The UTF-8 text of in, a text in c, at out, which has room for kWidenedMax * in.size() bytes
// (bytes past the returned count may be written too); returns the bytes written. ASCII is copied
// as it is. Bytes the charset leaves undefined (CP1252's 0x81, 0x8D, 0x8F, 0x90, 0x9D) become
// U+FFFD, which no amount holds. utf8 text is copied unchanged; in unsupported text every byte
// above 0x7F becomes U+FFFD, so nothing is given a meaning it may not have.
std::size_t widen_to_utf8(Charset c, std::string_view in, char *out) noexcept;

// Why a guarded read refuses a field in an encoding outside the four.
inline constexpr const char *kUnsupportedCharsetReason =
    "guarded reads take UTF-8, ISO-8859-1, ISO-8859-15 or CP1252 text: read this encoding with strict";

}  // namespace monrd::detail
