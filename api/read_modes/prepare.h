// Preparing a field for a lenient or automatic read, and the guard that refuses any text that
// is not plainly an amount. Works in fixed buffers: a prepared read allocates nothing.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "api/read_modes/conventions.h"

namespace monrd::detail {

// The most field bytes a prepared read takes; a longer field is refused, never cut.
inline constexpr std::size_t kMaxPreparedField = 128;
inline constexpr std::size_t kPreparedCapacity = 64;

struct PrepareRequest {
    std::string_view field;
    std::span<const std::string_view> aliases;  // the currency's written forms, longest first
    int decimals = 2;          // the currency's decimals: the most a fraction may have
    std::size_t limit = 32;    // the most bytes the input format reads
    bool automatic = false;    // conventions from the text itself, not from conventions
    bool bank_markers = false;
    bool utf8 = true;          // the field is UTF-8 (the host's encoding)
    const Conventions *conventions = nullptr;  // lenient: the locale's
};

enum class Verdict : unsigned char {
    amount,     // text holds the amount, for the input format to read
    no_number,  // nothing but blanks: no amount at all
    refused,    // reason says why
};

struct Prepared {
    Verdict verdict = Verdict::refused;
    const char *reason = "";  // a sentence, when refused
    char text[kPreparedCapacity];  // what the input format reads (size bytes of it)
    std::size_t size = 0;
    // The same amount as "[-]digits[.digits]", whatever the conventions: what the read must give.
    char plain[kPreparedCapacity];
    std::size_t plain_size = 0;

    std::string_view prepared() const noexcept { return {text, size}; }
    std::string_view plain_text() const noexcept { return {plain, plain_size}; }
};

void prepare(const PrepareRequest &request, Prepared &out) noexcept;

}  // namespace monrd::detail
