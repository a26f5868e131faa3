// Step 2 of a prepared read: the currency forms of a field found, each left as one byte that
// says what it was, so that the grammar sees where a form stood (before the number, after it,
// between digits) and which form it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace monrd::detail {

// What step 2 leaves where it found a form.
inline constexpr char kFormSign = '\x03';   // a form of the currency ending in a sign: «$», «€», «R$»
inline constexpr char kFormWord = '\x04';   // one ending in a letter: «Rs», «zł», «лв»
inline constexpr char kFormCode = '\x05';   // the currency's three-letter code
inline constexpr char kFormOther = '\x06';  // a form of another currency: «US$» for AUD, «$CA» for USD

// A currency's forms, and the forms of other currencies that go on past one of them,
// worked out once per currency rather than per read.
inline constexpr std::size_t kMaxForms = 64;

struct FormLeads {
    std::string_view form[kMaxForms];
    char token[kMaxForms] = {};  // what step 2 leaves for each
    std::size_t count = 0;
    // The byte each form's match starts with after step 1 (0: a blank or a mark, any position
    // may start it).
    char lead[kMaxForms] = {};
    // Each form as the bytes it matches, one by one: marks dropped, and where blank_runs has
    // bit k, pattern[k] stands for a run of blanks, none included; kNoPattern when it does not
    // fit.
    static constexpr std::size_t kMaxPattern = 32;
    static constexpr std::uint8_t kNoPattern = 0xFF;
    char pattern[kMaxForms][kMaxPattern] = {};
    std::uint32_t blank_runs[kMaxForms] = {};
    std::uint8_t pattern_size[kMaxForms] = {};
    // The byte a match has first after its lead and any blanks (0: none, or any): a form whose
    // byte is not the text's there cannot match, found at one compare.
    char next_solid[kMaxForms] = {};
    // For each of the currency's own forms, the bytes that may come next (after any blanks)
    // where a longer form of another currency goes on past it, as a set of 256 bits: those
    // forms are tried only there.
    std::uint64_t continues[kMaxForms][4] = {};
    bool continued[kMaxForms] = {};
    char distinct[kMaxForms] = {};  // the lead bytes, each once
    std::size_t distinct_count = 0;
    // The forms of distinct lead k, in table order: by_lead[group[k]] to by_lead[group[k + 1]].
    std::uint8_t by_lead[kMaxForms] = {};
    std::uint8_t group[kMaxForms + 1] = {};
    bool anywhere = false;
};

// own: the currency's forms, longest first. code: its three letters (marks the code form, and
// brings in the other currencies' forms); empty for own forms alone.
void make_form_leads(std::span<const std::string_view> own, std::string_view code,
                     FormLeads &out) noexcept;

// Step 2 in place, over step 1's text: each form found, the longest where several start at one
// place, becomes its token byte. text holds kScanBlock readable bytes past size.
void mark_forms(char *text, std::size_t &size, const FormLeads &leads) noexcept;

}  // namespace monrd::detail
