// Preparing a field for a lenient or automatic read: its characters as classes, its currency
// forms marked, the grammar of an amount checked, and the amount written out for the input
// format. Works in fixed buffers: a prepared read allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "api/read_modes/conventions.h"
#include "api/read_modes/currency_forms.h"
#include "api/read_modes/single_byte_charsets.h"

namespace monrd::detail {

// The most field bytes a prepared read takes; a longer field is refused, never cut.
inline constexpr std::size_t kMaxPreparedField = 128;
inline constexpr std::size_t kPreparedCapacity = 64;

// A locale's point and separator as the one byte step 1 makes of each (0: none, or longer),
// their texts taken in the locale's charset; worked out once per locale.
struct ConventionBytes {
    char point = 0;
    char separator = 0;
};

ConventionBytes convention_bytes(const Conventions &conventions, Charset charset) noexcept;

struct PrepareRequest {
    std::string_view field;
    const FormLeads *leads = nullptr;  // the currency's forms and those of others
    // Without leads, they are made here from these: the currency's forms, longest first, and
    // its code (empty: its own forms alone).
    std::span<const std::string_view> aliases;
    std::string_view currency;
    const ConventionBytes *convention_bytes = nullptr;  // made from conventions when null
    std::span<const GroupSizes> groupings;  // automatic: the currency's groupings besides threes
    int decimals = 2;          // the most a fraction may have
    std::size_t limit = 32;    // the most bytes the input format reads
    bool automatic = false;    // conventions from the text itself, not from conventions
    bool bank_markers = false;
    Charset charset = Charset::utf8;  // the field's
    const Conventions *conventions = nullptr;  // lenient: the locale's
    Charset locale_charset = Charset::utf8;    // its texts', when convention_bytes is null
};

enum class Verdict : unsigned char {
    amount,     // text holds the amount, for the input format to read
    no_number,  // nothing but blanks: no amount at all
    refused,    // reason says why
};

struct Prepared {
    Verdict verdict = Verdict::refused;
    const char *reason = "";  // a sentence, when refused
    char text[kPreparedCapacity];  // what the input format reads (size bytes of it), unless
    std::size_t size = 0;          // text_is_plain: then it reads plain
    bool text_is_plain = false;
    // The same amount as "[-]digits[.digits]", whatever the conventions: what the read must give.
    char plain[kPreparedCapacity];
    std::size_t plain_size = 0;
    // The double plain reads as, when it is exact to work out here (digits that make an integer
    // of at most 2^53 over an exact power of ten: one rounding, as the numeric reader's).
    double value = 0;
    bool value_known = false;
    // The amount as digits × 10^-places, when the digits fit in 63 bits; places -1 otherwise.
    std::int64_t digits = 0;
    int places = -1;

    std::string_view prepared() const noexcept
    {
        return text_is_plain ? std::string_view(plain, plain_size) : std::string_view(text, size);
    }
    std::string_view plain_text() const noexcept { return {plain, plain_size}; }
};

void prepare(const PrepareRequest &request, Prepared &out) noexcept;

}  // namespace monrd::detail
