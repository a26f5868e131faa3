// Which currency a field writes: every written form of every currency (the alias table), found
// in a field after step 1 by its lead byte, each with the currencies that write it. Built once
// per runtime; finding allocates nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/read_modes/currency_aliases.h"

namespace monrd::detail {

// The currencies of an index, as bits: bit k is the index's currency k.
using CurrencySet = std::uint64_t;
inline constexpr std::size_t kMaxIndexedCurrencies = 64;

struct IndexedForm {
    std::string_view form;    // as the alias table writes it
    std::string pattern;      // step 1's bytes of it; ' ' stands for a run of blanks, none included
    std::size_t solid = 0;    // its bytes other than blank runs: the longest is tried first
    CurrencySet currencies = 0;
    bool code = false;        // the three-letter code of its one currency
    bool word_start = false;  // it starts or ends with an ASCII letter: a word of its own
    bool word_end = false;
};

// A form found in a field: which, and where in step 1's text.
struct FoundForm {
    std::uint16_t form;
    std::size_t start;
    std::size_t length;
};

class CurrencyIndex {
public:
    // The forms of aliases whose currency is among codes (at most kMaxIndexedCurrencies, each
    // once); the index's currency k is codes[k].
    void build(std::span<const CurrencyAlias> aliases, std::span<const std::string_view> codes);

    std::size_t size() const noexcept { return codes_.size(); }
    std::string_view code(std::size_t k) const noexcept { return codes_[k]; }
    // The index of a currency by its code; -1 when the index lacks it.
    int find_code(std::string_view code) const noexcept;
    const IndexedForm &form(std::size_t f) const noexcept { return forms_[f]; }
    // The currencies that write exactly the same forms as currency k, their codes aside («RUB»
    // and «RUR» where they share every other form): no locale can tell them apart.
    CurrencySet twins(std::size_t k) const noexcept { return twins_[k]; }

    // The forms in text (step 1's bytes), left to right, the longest where several start at one
    // place, into out; returns how many there are (more than out holds: only the first are kept).
    std::size_t find(const char *text, std::size_t size, std::span<FoundForm> out) const noexcept;

private:
    std::size_t match(const char *text, std::size_t size, std::size_t at, const IndexedForm &f) const noexcept;

    std::vector<std::string> codes_;
    std::vector<IndexedForm> forms_;
    std::vector<CurrencySet> twins_;
    // The forms whose pattern starts with byte b, longest first: order_[lead_[b] .. lead_[b + 1]).
    std::array<std::uint16_t, 257> lead_{};
    std::vector<std::uint16_t> order_;
};

}  // namespace monrd::detail
