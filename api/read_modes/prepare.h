// Preparing a field for a lenient or automatic read, and the guard that refuses any text that
// is not plainly an amount. Works in fixed buffers: a prepared read allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "api/read_modes/conventions.h"

namespace monrd::detail {

// The most field bytes a prepared read takes; a longer field is refused, never cut.
inline constexpr std::size_t kMaxPreparedField = 128;
inline constexpr std::size_t kPreparedCapacity = 64;

// What form removal needs of a currency's forms, worked out once per currency rather than per
// read: the byte each form's match starts with after step 1 (0: a blank or a mark, any
// position may start it) and those bytes each once.
inline constexpr std::size_t kMaxForms = 32;

struct FormLeads {
    std::span<const std::string_view> forms;  // at most kMaxForms of them are looked for
    char lead[kMaxForms] = {};
    // Each form as the bytes it matches, one by one as match_form takes them: marks dropped,
    // and where blank_runs has bit k, pattern[k] stands for a run of blanks, none included;
    // kNoPattern when it does not fit.
    static constexpr std::size_t kMaxPattern = 32;
    static constexpr std::uint8_t kNoPattern = 0xFF;
    char pattern[kMaxForms][kMaxPattern] = {};
    std::uint32_t blank_runs[kMaxForms] = {};
    std::uint8_t pattern_size[kMaxForms] = {};
    bool multibyte[kMaxForms] = {};  // holds a character of several bytes: UTF-8 fields only
    char distinct[kMaxForms] = {};  // the lead bytes, each once
    std::size_t distinct_count = 0;
    // The forms of distinct lead k, in table order: by_lead[group[k]] to by_lead[group[k + 1]].
    std::uint8_t by_lead[kMaxForms] = {};
    std::uint8_t group[kMaxForms + 1] = {};
    bool anywhere = false;
};

void make_form_leads(std::span<const std::string_view> forms, FormLeads &out) noexcept;

// A locale's point and separator as the one byte step 1 makes of each (0: none, or longer),
// for UTF-8 fields ([1]) and fields in another encoding ([0]); worked out once per locale.
struct ConventionBytes {
    char point[2] = {};
    char separator[2] = {};
};

void make_convention_bytes(const Conventions &conventions, ConventionBytes &out) noexcept;

struct PrepareRequest {
    std::string_view field;
    std::span<const std::string_view> aliases;  // the currency's written forms, longest first
    const FormLeads *leads = nullptr;  // made from aliases when null
    const ConventionBytes *convention_bytes = nullptr;  // made from conventions when null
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
    // The double plain reads as, when it is exact to work out here (digits that make an integer
    // of at most 2^53 over an exact power of ten: one rounding, as the numeric reader's).
    double value = 0;
    bool value_known = false;

    std::string_view prepared() const noexcept { return {text, size}; }
    std::string_view plain_text() const noexcept { return {plain, plain_size}; }
};

void prepare(const PrepareRequest &request, Prepared &out) noexcept;

}  // namespace monrd::detail
