/*
 * Builds a table of currency forms from an alias list, then scans a field's text for them. Each
 * alias goes through the same character step as the field, so the two compare byte by byte; equal
 * patterns are merged, sorted and reached through an offset table keyed by first byte. The scan
 * tries at each position only the forms sharing that byte and jumps past the longest match. A
 * position in codes_ doubles as the bit number in the currency sets, and the scan reports
 * positions in forms_, so results belong to the build they came from.
 */
#include "api/read_modes/currency_index.h"

#include <algorithm>
#include <bit>
#include <map>
#include <set>

#include "api/read_modes/field_classes.h"

namespace monrd::detail {
namespace {

bool is_ascii_letter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// A form as step 1 writes it, without blanks at its ends (a match needs none there).
std::string pattern_of(std::string_view form)
{
    std::string out(form.size(), '\0');
    out.resize(classify_text(form, out.data()));
    std::size_t first = out.find_first_not_of(' ');
    // A form of nothing but blanks and marks gives an empty pattern, which build() must skip: it
    // reads the pattern's first and last byte.
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(' ') + 1 - first);
}

}  // namespace

void CurrencyIndex::build(std::span<const CurrencyAlias> aliases, std::span<const std::string_view> codes)
{
    codes_.clear();
    forms_.clear();
    for (std::string_view code : codes)
        if (codes_.size() < kMaxIndexedCurrencies && std::find(codes_.begin(), codes_.end(), code) == codes_.end())
            codes_.emplace_back(code);

    // One entry per pattern: forms that differ only in marks or blanks are the same form.
    std::map<std::string, std::size_t> by_pattern;
    std::vector<std::set<std::string>> own_forms(codes_.size());  // each currency's, codes aside
    for (const CurrencyAlias &alias : aliases) {
        int k = find_code(alias.code);
        std::string pattern = pattern_of(alias.form);
        if (k < 0 || pattern.empty())
            continue;
        bool code = alias.form == alias.code;
        if (!code)
            own_forms[static_cast<std::size_t>(k)].insert(pattern);
        // forms_.size() is the place a new form is about to take, so the push_back below must
        // follow for each pattern added.
        auto [at, added] = by_pattern.try_emplace(pattern, forms_.size());
        if (added) {
            IndexedForm f;
            f.form = alias.form;
            f.pattern = pattern;
            f.solid = static_cast<std::size_t>(std::count_if(pattern.begin(), pattern.end(), [](char c) { return c != ' '; }));
            f.code = code;
            f.word_start = is_ascii_letter(pattern.front());
            f.word_end = is_ascii_letter(pattern.back());
            forms_.push_back(std::move(f));
        }
        IndexedForm &f = forms_[at->second];
        f.currencies |= CurrencySet{1} << k;
        // One alias that is not a code, or a second currency, clears the flag for good.
        f.code = f.code && code && std::popcount(f.currencies) == 1;
        // The shortest spelling is kept. It is a view, not a copy, so the alias text must outlive
        // the index.
        if (alias.form.size() < f.form.size())
            f.form = alias.form;
    }

    twins_.assign(codes_.size(), 0);
    // Currencies with no form besides their code are left out, or their empty sets would make them
    // all twins.
    for (std::size_t a = 0; a < codes_.size(); ++a)
        for (std::size_t b = 0; b < codes_.size(); ++b)
            if (a != b && !own_forms[a].empty() && own_forms[a] == own_forms[b])
                twins_[a] |= CurrencySet{1} << b;

    // Grouped by lead byte, the longest first within a group.
    order_.resize(forms_.size());
    for (std::size_t f = 0; f < forms_.size(); ++f)
        order_[f] = static_cast<std::uint16_t>(f);
    std::stable_sort(order_.begin(), order_.end(), [&](std::uint16_t x, std::uint16_t y) {
        auto lx = static_cast<unsigned char>(forms_[x].pattern[0]), ly = static_cast<unsigned char>(forms_[y].pattern[0]);
        if (lx != ly)
            return lx < ly;
        // Of two forms that match the same bytes («US$», «US $»), the one without blanks is shown.
        return forms_[x].solid != forms_[y].solid ? forms_[x].solid > forms_[y].solid
                                                  : forms_[x].pattern.size() < forms_[y].pattern.size();
    });
    // With one form on '$' (0x24) and the next on 'R' (0x52), lead_[0x24] is 0 and lead_[0x25] to
    // lead_[0x52] are 1: a byte without forms gets an empty range. The walk relies on the sort
    // comparing bytes as unsigned.
    std::size_t f = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        lead_[b] = static_cast<std::uint16_t>(f);
        while (f < order_.size() && static_cast<unsigned char>(forms_[order_[f]].pattern[0]) == b)
            ++f;
    }
    lead_[256] = static_cast<std::uint16_t>(f);
}

int CurrencyIndex::find_code(std::string_view code) const noexcept
{
    for (std::size_t k = 0; k < codes_.size(); ++k)
        if (codes_[k] == code)
            return static_cast<int>(k);
    return -1;
}

// Returns the bytes matched, 0 for none. Pattern "US $" on "US  $5" takes both blanks and gives 5;
// on "US$5" it gives 3.
std::size_t CurrencyIndex::match(const char *text, std::size_t size, std::size_t at, const IndexedForm &f) const noexcept
{
    std::size_t t = at;
    for (char c : f.pattern) {
        if (c == ' ') {
            while (t < size && text[t] == ' ')
                ++t;
        } else if (t < size && text[t] == c) {
            ++t;
        } else {
            return 0;
        }
    }
    // A form of letters is a word of its own: "R" is not found in "CR".
    if (f.word_start && at > 0 && is_ascii_letter(text[at - 1]))
        return 0;
    // A digit may follow: "Rs" is found in "Rs5" but not in "Rsx".
    if (f.word_end && t < size && is_ascii_letter(text[t]))
        return 0;
    return t - at;
}

std::size_t CurrencyIndex::find(const char *text, std::size_t size, std::span<FoundForm> out) const noexcept
{
    std::size_t found = 0;
    for (std::size_t i = 0; i < size;) {
        auto b = static_cast<unsigned char>(text[i]);
        std::size_t best = 0, best_form = 0;
        // A byte inside a character starts no form.
        if ((b & 0xC0) != 0x80) {
            for (std::size_t k = lead_[b]; k < lead_[b + 1]; ++k) {
                std::size_t length = match(text, size, i, forms_[order_[k]]);
                // Strictly longer, so on a tie the form sorted first wins.
                if (length > best) {
                    best = length;
                    best_form = order_[k];
                }
            }
        }
        if (best == 0) {
            ++i;
            continue;
        }
        if (found < out.size())
            out[found] = {static_cast<std::uint16_t>(best_form), i, best};
        ++found;
        // Matches never overlap: once "US$" is taken, its "$" is not found again.
        i += best;
    }
    return found;
}

}  // namespace monrd::detail
