// The catalogue of input formats, built from the item records the modules declare.
#include "api/catalogue.h"

#include "api/read_modes/currency_aliases.h"

#include <algorithm>
#include <cstring>

namespace monrd::detail {
namespace {

// Suggestions for an unknown name: names this many edits away or fewer, at most this many.
constexpr std::size_t kCloseEdits = 2;
constexpr std::size_t kMaxSuggestions = 4;

// Levenshtein distance kept in a single row: after pass i, row[j] is the distance from the first i
// bytes of a to the first j bytes of b. The copy in diagonal is needed because row[j - 1] has
// already been overwritten when row[j] is worked out.
std::size_t edit_distance(std::string_view a, std::string_view b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

// The result is a view into name, with its case kept, so it lasts only as long as the caller's
// text. "NLMNLEUR" gives "EUR"; a digit among the last three bytes gives "".
std::string_view currency_of(std::string_view name) noexcept
{
    if (name.size() < 3)
        return {};
    std::string_view tail = name.substr(name.size() - 3);
    for (char c : tail)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return {};
    return tail;
}

// Items and routines are paired by index, so routines must be at least as long as items. When a
// name clashes, the items before it have already been added and stay.
void Catalogue::add(std::string_view module, std::span<const fmtitem> items,
                    std::span<const input_format_fn> routines)
{
    for (std::size_t k = 0; k < items.size(); ++k) {
        const fmtitem &item = items[k];
        CatalogueEntry entry;
        // The first byte of the item's name is skipped, and strnlen stops at the end of the array,
        // so a name that fills it needs no terminating NUL.
        entry.info.name = std::string(item.name + 1, ::strnlen(item.name + 1, sizeof item.name - 1));
        entry.info.module = std::string(module);
        entry.info.min_width = item.min_width;
        entry.info.max_width = item.max_width;
        entry.info.default_width = item.default_width;
        entry.info.default_decimals = item.decimals;
        entry.routine = routines[k];
        entry.info.currency = std::string(currency_of(entry.info.name));
        make_form_leads(currency_aliases(entry.info.currency), entry.info.currency, entry.currency_forms);
        entry.facts = currency_facts(entry.info.currency);
        // Looked up before the entry is stored, so a name repeated within one module is caught
        // too.
        if (const CatalogueEntry *known = find(entry.info.name))
            throw Error("input format " + entry.info.name + " is offered by module " +
                        known->info.module + " and by module " + std::string(module));
        entries_.push_back(std::move(entry));
    }
}

// Shrinking may move the entries, so a pointer from find taken before this call may dangle, as it
// may after a later add.
void Catalogue::freeze()
{
    entries_.shrink_to_fit();
    infos_.clear();
    for (const CatalogueEntry &entry : entries_)
        infos_.push_back(entry.info);
}

// Compares bytes exactly: a lower-case name is not found.
const CatalogueEntry *Catalogue::find(std::string_view upper_name) const noexcept
{
    for (const CatalogueEntry &entry : entries_)
        if (entry.info.name == upper_name)
            return &entry;
    return nullptr;
}

std::vector<std::string> Catalogue::closest(std::string_view upper_name) const
{
    std::vector<std::string> names;
    std::size_t best = kCloseEdits + 1;
    for (const CatalogueEntry &entry : entries_) {
        std::size_t distance = edit_distance(upper_name, entry.info.name);
        // A strictly closer name drops those gathered so far, so the names kept share one
        // distance, in catalogue order: distances 2, 1, 1 leave the last two.
        if (distance < best) {
            best = distance;
            names.clear();
        }
        if (distance == best && names.size() < kMaxSuggestions)
            names.push_back(entry.info.name);
    }
    if (!names.empty())
        return names;

    // Far from every name, but ending in a currency code ("EUR", "USD12."): that currency's.
    if (upper_name.size() >= 3) {
        std::string_view code = upper_name.substr(upper_name.size() - 3);
        for (const CatalogueEntry &entry : entries_)
            if (entry.info.currency == code && names.size() < kMaxSuggestions)
                names.push_back(entry.info.name);
    }
    return names;
}

}  // namespace monrd::detail
